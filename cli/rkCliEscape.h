#pragma once

#include <string>

// A name made safe for the terminal and for one-line, tab-separated output. Every control
// character goes out as an escape: C0 and DEL as \t, \n, \r or \xNN, a C1 control as the \xNN of
// each of its bytes (\xc2\x9b for U+009B, \x9b for a lone byte a terminal could take for one), so
// that no name can send the terminal a sequence of its own and a line stays one line. The
// backslash becomes \\, so that the original can be read back, except where it is the separator
// (Windows, whose names hold no control characters). Every other byte passes unchanged.
std::string rkCliEscaped(const std::string& name);
// The same for a whole message that already holds escaped names: control characters only, the
// backslash as it is.
std::string rkCliControlsEscaped(const std::string& message);
