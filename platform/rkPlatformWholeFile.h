#pragma once

#include <string>

// Files written whole at once, such as a report: a reader finds the old contents or the new,
// never half of them. A regular file (or a new one) is replaced through a temporary file beside
// it that is written, stored on the drive, checked and renamed over it; a link to one is
// followed, so the link stays and its target gets the text. Anything else that can be written (a
// FIFO, a device, a console) is written in place. Errors come back as a short reason.
namespace rkPlatformWholeFile {

enum class Kind { none, regular, folder, other };

// What stands at path, links followed.
Kind kindOf(const std::string& path);
// The folder a replacement of target is made in.
std::string folderFor(const std::string& target);
// Whether the calling user may write the existing entry path; reason tells why not.
bool mayWrite(const std::string& path, std::string& reason);
// Whether the calling user may make new entries in folder; reason tells why not.
bool mayCreateIn(const std::string& folder, std::string& reason);

bool writeStandardOutput(const std::string& text, std::string& error);
bool writeInPlace(const std::string& target, const std::string& text, std::string& error);
bool replace(const std::string& target, const std::string& text, std::string& error);

}  // namespace rkPlatformWholeFile
