#pragma once

#include <string>

// The separator the product joins path components with. It is a string literal so that the
// product's printf-style name formats can be spliced together with it at compile time.
#if defined(_WIN32)
#define RK_PATH_SEP "\\"
#else
#define RK_PATH_SEP "/"
#endif

namespace rkPlatformPath {

inline constexpr char kSeparator = RK_PATH_SEP[0];

// True for both separators a user may type; a trailing one is dropped before a look-up.
inline bool isSeparator(char c) { return c == '/' || c == '\\'; }

// A drive root always ends with the separator, as the product's name formats expect.
inline std::string asDriveRoot(std::string path)
{
    if (path.empty() || !isSeparator(path.back())) path.push_back(kSeparator);
    return path;
}

}  // namespace rkPlatformPath
