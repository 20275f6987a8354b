#pragma once

#include <chrono>
#include <functional>
#include <optional>

// Asked over and over while a run waits for streams that do not stop: a value (what is left of the
// short wait the user asked for with Ctrl-C) cuts the rest of the wait to it when that is sooner;
// none leaves the wait as it is. The streams given up on then tell the shorter wait.
using rkRunStopCut = std::function<std::optional<std::chrono::milliseconds>()>;
