#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// The separator that joins path components. It is a string literal so that the printf-style name
// formats of the test data can be spliced together with it at compile time.
#if defined(_WIN32)
#define RK_PATH_SEP "\\"
#else
#define RK_PATH_SEP "/"
#endif

namespace rkPlatformPath {

inline constexpr char kSeparator = RK_PATH_SEP[0];

// The platform's separators: on POSIX a backslash is an ordinary character of a name.
#if defined(_WIN32)
inline bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}
#else
inline bool isSeparator(char c)
{
    return c == '/';
}
#endif

// A drive root ends with exactly one separator: the name formats append the test folder's name to
// it directly.
inline std::string asDriveRoot(std::string path)
{
    while (path.size() > 1 && isSeparator(path.back()) && isSeparator(path[path.size() - 2])) path.pop_back();
    if (path.empty() || !isSeparator(path.back())) path.push_back(kSeparator);
    return path;
}

// Whether two drive roots name the same drive: byte for byte where names are case-sensitive
// (POSIX); Windows drive roots ignore the letter case.
inline bool sameRoot(std::string_view a, std::string_view b)
{
#if defined(_WIN32)
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
#else
    return a == b;
#endif
}

}  // namespace rkPlatformPath
