#include "cli/rkCliReportFile.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "cli/rkCliEscape.h"
#include "cli/rkCliUsageError.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformPath.h"
#include "platform/rkPlatformWholeFile.h"

namespace rkCliReportFile {

void check(const std::string& option, const std::string& target)
{
    if (target.empty()) throw rkCliUsageError(option + ": give a file name, or - for stdout");
    if (target == "-") return;
    // "--json --mode=both" took the next option for the file name; a file that really begins with
    // a dash is still reached as ./-name.
    if (target.front() == '-')
        throw rkCliUsageError(option + " " + rkCliEscaped(target) +
                              ": looks like an option, not a file name (write ./" + rkCliEscaped(target) +
                              " for such a file)");
    const std::string refusal = rkPlatformWholeFile::refusal(target);
    if (!refusal.empty()) throw rkCliUsageError(option + " " + rkCliEscaped(target) + ": " + rkCliEscaped(refusal));
}

namespace {

// Where a target's entry lies, its folder resolved: the file the report would replace.
std::string resolvedTarget(const std::string& target)
{
    std::string folder, name;
    const std::size_t cut = target.find_last_of(RK_PATH_SEP "/");
    folder = cut == std::string::npos ? "." : cut == 0 ? target.substr(0, 1) : target.substr(0, cut);
    name = cut == std::string::npos ? target : target.substr(cut + 1);
    std::string canonical;
    if (!rkPlatformFileSystem::canonicalPath(folder, canonical)) return target;
    return rkPlatformPath::asDriveRoot(canonical) + name;
}

}  // namespace

void checkAgainstRun(const std::string& jsonTarget, const std::string& reportTarget,
                     const std::vector<std::string>& driveRoots)
{
    for (const auto& [option, target] : {std::pair{"--json", &jsonTarget}, std::pair{"--report", &reportTarget}}) {
        if (target->empty() || *target == "-") continue;
        const std::string where = resolvedTarget(*target);
        for (const auto& root : driveRoots) {
            std::string canonicalRoot;
            if (!rkPlatformFileSystem::canonicalPath(root, canonicalRoot)) continue;
            const std::string testData = rkTestDataLayout::testDataRoot(rkPlatformPath::asDriveRoot(canonicalRoot));
            if (where == testData || where.rfind(testData + RK_PATH_SEP, 0) == 0)
                throw rkCliUsageError(std::string(option) + " " + rkCliEscaped(*target) +
                                      ": lies in the test folder of --drive " + rkCliEscaped(root) +
                                      ", which the test empties");
        }
    }
    if (jsonTarget.empty() || reportTarget.empty() || jsonTarget == "-" || reportTarget == "-") return;
    rkPlatformFileSystem::Identity json, report;
    const bool bothExist =
        rkPlatformFileSystem::identity(jsonTarget, json) && rkPlatformFileSystem::identity(reportTarget, report);
    if (bothExist ? json == report : resolvedTarget(jsonTarget) == resolvedTarget(reportTarget))
        throw rkCliUsageError("--report " + rkCliEscaped(reportTarget) +
                              ": names the same file as --json; give each report a file of its own");
}

bool write(const std::string& target, const std::string& text, std::string& error, std::FILE* stdoutStream)
{
    if (target != "-") return rkPlatformWholeFile::write(target, text, error);
    error.clear();
    if (std::fwrite(text.data(), 1, text.size(), stdoutStream) != text.size() || std::fflush(stdoutStream) != 0)
        error = "cannot write to stdout: " + std::error_code(errno, std::generic_category()).message();
    return error.empty();
}

}  // namespace rkCliReportFile
