#pragma once

#include <string>

// A report file that arrives whole or not at all. A regular file (or a new one) is replaced
// through a temporary file beside it that is written, synced, checked and renamed over it, so that
// a reader never sees half a report and a failed write keeps the old one. Anything else that can
// be opened for writing (a FIFO, a character device, a terminal) is written in place and never
// replaced.
namespace rkPlatformWholeFile {

// Why the target cannot take a file, in a few words (a folder it names in full); empty when it
// can. Asked before a test, so that a report that cannot be written is refused before any drive
// is touched.
std::string refusal(const std::string& target);
// False, with the reason in `error`, when the text did not arrive whole.
bool write(const std::string& target, const std::string& text, std::string& error);

}  // namespace rkPlatformWholeFile
