#include "cli/rkCliReportFile.h"

#include "cli/rkCliEscape.h"
#include "cli/rkCliUsageError.h"
#include "platform/rkPlatformPath.h"
#include "platform/rkPlatformWholeFile.h"

namespace rkCliReportFile {

void check(const std::string& target)
{
    using Kind = rkPlatformWholeFile::Kind;
    if (target.empty()) throw rkCliUsageError("--json: give a file name, or - for stdout");
    if (target == "-") return;
    const std::string shown = "--json " + rkCliEscaped(target);
    std::string reason;
    switch (rkPlatformWholeFile::kindOf(target)) {
    case Kind::folder:
        throw rkCliUsageError(shown + ": is a folder, not a file");
    case Kind::other:
        if (!rkPlatformWholeFile::mayWrite(target, reason)) throw rkCliUsageError(shown + ": cannot be written: " + reason);
        return;
    case Kind::none:
        if (rkPlatformPath::isSeparator(target.back())) throw rkCliUsageError(shown + ": names a folder, not a file");
        break;
    case Kind::regular:
        break;
    }
    const std::string folder = rkPlatformWholeFile::folderFor(target);
    if (rkPlatformWholeFile::kindOf(folder) != Kind::folder)
        throw rkCliUsageError(shown + ": no such folder: " + rkCliEscaped(folder));
    if (!rkPlatformWholeFile::mayCreateIn(folder, reason))
        throw rkCliUsageError(shown + ": the folder cannot be written: " + reason);
}

bool write(const std::string& target, const std::string& text, std::string& error)
{
    using Kind = rkPlatformWholeFile::Kind;
    error.clear();
    if (target == "-") return rkPlatformWholeFile::writeStandardOutput(text, error);
    const Kind kind = rkPlatformWholeFile::kindOf(target);
    if (kind != Kind::none && kind != Kind::regular) return rkPlatformWholeFile::writeInPlace(target, text, error);
    return rkPlatformWholeFile::replace(target, text, error);
}

}  // namespace rkCliReportFile
