#pragma once

#include <string>

// The machine the program runs on, as the network names it.
namespace rkPlatformHost {

// Empty when the system cannot tell.
std::string hostName();

}  // namespace rkPlatformHost
