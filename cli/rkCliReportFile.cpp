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

void checkAgainstRun(const std::vector<Target>& targets, const std::vector<std::string>& driveRoots)
{
    std::vector<const Target*> files;
    for (const Target& target : targets)
        if (!target.path.empty() && target.path != "-") files.push_back(&target);
    for (const Target* target : files) {
        const std::string where = resolvedTarget(target->path);
        for (const auto& root : driveRoots) {
            std::string canonicalRoot;
            if (!rkPlatformFileSystem::canonicalPath(root, canonicalRoot)) continue;
            const std::string testData = rkTestDataLayout::testDataRoot(rkPlatformPath::asDriveRoot(canonicalRoot));
            if (where == testData || where.rfind(testData + RK_PATH_SEP, 0) == 0)
                throw rkCliUsageError(target->option + " " + rkCliEscaped(target->path) +
                                      ": lies in the test folder of --drive " + rkCliEscaped(root) +
                                      ", which the test empties");
        }
    }
    for (std::size_t later = 1; later < files.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            const Target& a = *files[earlier];
            const Target& b = *files[later];
            rkPlatformFileSystem::Identity first, second;
            const bool bothExist =
                rkPlatformFileSystem::identity(a.path, first) && rkPlatformFileSystem::identity(b.path, second);
            if (bothExist ? first == second : resolvedTarget(a.path) == resolvedTarget(b.path))
                throw rkCliUsageError(b.option + " " + rkCliEscaped(b.path) + ": names the same file as " + a.option +
                                      "; give each report a file of its own");
        }
    }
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
