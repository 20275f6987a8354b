#include "cli/rkCliReportFile.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "cli/rkCliEscape.h"
#include "cli/rkCliUsageError.h"
#include "platform/rkPlatformWholeFile.h"

namespace rkCliReportFile {

void check(const std::string& option, const std::string& target)
{
    if (target.empty()) throw rkCliUsageError(option + ": give a file name, or - for stdout");
    if (target == "-") return;
    const std::string refusal = rkPlatformWholeFile::refusal(target);
    if (!refusal.empty()) throw rkCliUsageError(option + " " + rkCliEscaped(target) + ": " + rkCliEscaped(refusal));
}

bool write(const std::string& target, const std::string& text, std::string& error)
{
    if (target != "-") return rkPlatformWholeFile::write(target, text, error);
    error.clear();
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        error = "cannot write to stdout: " + std::error_code(errno, std::generic_category()).message();
    return error.empty();
}

}  // namespace rkCliReportFile
