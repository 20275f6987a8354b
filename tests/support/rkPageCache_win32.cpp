#include "support/rkPageCache.h"

// Windows does not tell which of a file's pages its cache holds.
std::size_t residentPages(const std::filesystem::path&)
{
    return kUnknownResidency;
}
