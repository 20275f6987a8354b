#pragma once

// Whether this system lets the tests make symbolic links. Wine's link call reports success and
// makes nothing, and the Windows build of the C++ library makes none at all; tests about links
// skip there, and the folder layer's own treatment of reparse points is tested through its seam.
bool linksCanBeMade();
inline constexpr const char* kNoLinks = "symbolic links cannot be made on this system";
