#pragma once

#include <chrono>
#include <string>
#include <vector>

// Of these drives, each held for the test by this process, those whose root no longer names the
// folder that was locked (unmounted, or another drive mounted in its place), in the order given;
// none when they do not all answer within the wait (a stream's stop time, or less once the user
// has asked to stop).
std::vector<std::string> rkRunChangedDrives(std::vector<std::string> drives, std::chrono::milliseconds wait);
