#include "platform/rkPlatformHost.h"

#include <unistd.h>

#include <array>

namespace rkPlatformHost {

std::string hostName()
{
    // One more than the longest name Linux allows, so that the name always ends in a NUL.
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

}  // namespace rkPlatformHost
