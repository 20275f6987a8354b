/*
 * Checks where reports are to go and writes them there, to a file or to stdout, for which "-"
 * stands throughout. A target is first judged by its spelling alone, then against the drives under
 * test, the other targets and the input files; a refusal is thrown as a usage error. These
 * comparisons go by file identity where there is one, so that links and different spellings of a
 * path are seen through. The second check may also change a target to "-", so writing must use the
 * targets as that check left them.
 */
#include "cli/rkCliReportFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "cli/rkCliEscape.h"
#include "cli/rkCliUsageError.h"
#include "engine/rkTestDataLayout.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformPath.h"
#include "platform/rkPlatformVolume.h"

namespace rkCliReportFile {

// Returns quietly for a usable target and throws for others. The empty name has to be ruled out
// first, as the test for a leading dash reads the first character, and "-" alone must pass before
// that test would refuse it.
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
    // The refusal is the reason as text; an empty one means the target can be taken.
    const std::string refusal = rkPlatformWholeFile::refusal(target);
    if (!refusal.empty()) throw rkCliUsageError(option + " " + rkCliEscaped(target) + ": " + rkCliEscaped(refusal));
}

namespace {

using Identity = rkPlatformFileSystem::Identity;

// Accepts the platform's own separator as well as "/", and gives npos for a bare name.
std::size_t lastSeparator(const std::string& path)
{
    return path.find_last_of(RK_PATH_SEP "/");
}

// "a.json" gives ".", "out/a.json" gives "out" and "/a.json" gives "/": the separator is kept at
// the root, where cutting it off would leave an empty path.
std::string folderOf(const std::string& path)
{
    const std::size_t cut = lastSeparator(path);
    return cut == std::string::npos ? "." : cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

// Empty for a path that ends in a separator.
std::string nameOf(const std::string& path)
{
    const std::size_t cut = lastSeparator(path);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// What a name leads to, however it is spelled: the entry (its folder's identity and its name, for
// a file not made yet) and the file there, if any.
struct Place {
    // True for "-", and also for a path to the very file that stdout is redirected into.
    bool standardOutput = false;
    // The folder's identity may be compared only when this is true; it stays false for "-" and for
    // a folder that cannot be identified.
    bool hasFolder = false;
    Identity folder;
    std::string name;
    // False for a file not made yet, whose identity then means nothing.
    bool hasFile = false;
    Identity file;
};

// With stdout redirected into out.json, the path out.json is found to be standard output too, as
// both have the same identity.
Place placeOf(const std::string& path, std::FILE* stdoutStream)
{
    Place place;
    Identity out;
    const bool hasOut = rkPlatformFileSystem::identity(stdoutStream, out);
    if (path == "-") {
        place.standardOutput = true;
        place.hasFile = hasOut;
        place.file = out;
        return place;
    }
    place.hasFile = rkPlatformFileSystem::identity(path, place.file);
    place.standardOutput = place.hasFile && hasOut && place.file == out;
    place.hasFolder = rkPlatformFileSystem::identity(folderOf(path), place.folder);
    place.name = nameOf(path);
    return place;
}

// Any one of three matches is enough: both are stdout, both lead to one existing file, as two hard
// links do, or both are the same name in the same folder. The last catches files not made yet,
// such as "a.json" and "./a.json".
bool samePlace(const Place& a, const Place& b)
{
    if (a.standardOutput && b.standardOutput) return true;
    if (a.hasFile && b.hasFile && a.file == b.file) return true;
    return a.hasFolder && b.hasFolder && a.folder == b.folder && a.name == b.name;
}

// One step up a path, and empty at the top, which ends the climb in liesInTestFolder: "/a/b" gives
// "/a", then "/", then nothing. The separator is kept after a drive letter, so "C:\x" gives "C:\"
// and not "C:".
std::string parentOf(const std::string& path)
{
    const std::size_t cut = lastSeparator(path);
    if (cut == std::string::npos || cut + 1 == path.size()) return {};
    return cut == 0 || path[cut - 1] == ':' ? path.substr(0, cut + 1) : path.substr(0, cut);
}

// Whether the report would lie in the drive's test folder, which validation empties, or take the
// test folder's own place: told by identities, so that a bind mount or a link to any folder of it
// is found too.
bool liesInTestFolder(const std::string& target, const std::string& driveRoot)
{
    std::string root, folder;
    Identity rootId, folderId;
    // The target's folder is resolved, not the target, which may not exist yet. When the drive or
    // that folder cannot be resolved, the answer is no.
    if (!rkPlatformFileSystem::canonicalPath(driveRoot, root) || !rkPlatformFileSystem::identity(root, rootId) ||
        !rkPlatformFileSystem::canonicalPath(folderOf(target), folder) ||
        !rkPlatformFileSystem::identity(folder, folderId))
        return false;
    // Compares by name, so it also holds while the test folder does not exist yet.
    if (folderId == rootId && nameOf(target) == rkTestDataLayout::kRootFolder) return true;
    Identity testId;
    if (rkPlatformFileSystem::identity(rkTestDataLayout::testDataRoot(rkPlatformPath::asDriveRoot(root)), testId)) {
        // Climbs from the target's folder to the top and compares identities at each level, so a
        // report any number of folders deep is found.
        for (std::string at = folder; !at.empty(); at = parentOf(at)) {
            Identity id;
            if (rkPlatformFileSystem::identity(at, id) && id == testId) return true;
        }
    }
    // A bind mount of a folder inside the test folder has no path up to it: the file system's own
    // path of the target's folder tells.
    std::uint64_t rootDevice = 0, folderDevice = 0;
    // Paths inside a file system can be compared only when both belong to the same one.
    if (!rkPlatformFileSystem::deviceId(root, rootDevice) || !rkPlatformFileSystem::deviceId(folder, folderDevice) ||
        rootDevice != folderDevice)
        return false;
    const std::string rootInside = rkPlatformVolume::pathInFileSystem(root);
    const std::string folderInside = rkPlatformVolume::pathInFileSystem(folder);
    if (rootInside.empty() || folderInside.empty()) return false;
    // A root of "/" is turned into an empty string first, so that the joined path does not begin
    // with two slashes.
    const std::string testInside =
        (rootInside == "/" ? std::string() : rootInside) + "/" + rkTestDataLayout::kRootFolder;
    // The slash added to the prefix keeps out a sibling whose name merely begins with the test
    // folder's name.
    return folderInside == testInside || folderInside.rfind(testInside + "/", 0) == 0;
}

}  // namespace

// Throws at the first conflict found. Targets with an empty path count as not given and are
// skipped.
void checkAgainstRun(std::vector<Target>& targets, const std::vector<std::string>& driveRoots,
                     const std::vector<std::string>& inputs, std::FILE* stdoutStream)
{
    // Pointers into the caller's vector, so that the last step can change its paths. The places
    // below are filled in the same order, and one index serves both lists.
    std::vector<Target*> given;
    for (Target& target : targets)
        if (!target.path.empty()) given.push_back(&target);
    for (const Target* target : given) {
        if (target->path == "-") continue;
        for (const auto& root : driveRoots)
            if (liesInTestFolder(target->path, root))
                throw rkCliUsageError(target->option + " " + rkCliEscaped(target->path) +
                                      ": lies in the test folder of --drive " + rkCliEscaped(root) +
                                      ", which the test empties");
    }
    std::vector<Place> places;
    for (const Target* target : given) places.push_back(placeOf(target->path, stdoutStream));
    // Each pair is compared once. The message blames the later option and names the earlier one
    // that holds the place.
    for (std::size_t later = 1; later < given.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (!samePlace(places[earlier], places[later])) continue;
            const Target& a = *given[earlier];
            const Target& b = *given[later];
            throw rkCliUsageError(b.option + " " + rkCliEscaped(b.path) +
                                  (places[later].standardOutput ? ": is stdout, which " + a.option + " already takes"
                                                                : ": names the same file as " + a.option) +
                                  "; give each report a file of its own");
        }
    }
    for (const std::string& input : inputs) {
        const Place read = placeOf(input, stdoutStream);
        // Only existing files can match here. Stdout redirected into an input is caught as well,
        // since its place carries the identity of that file.
        for (std::size_t i = 0; i < given.size(); ++i)
            if (read.hasFile && places[i].hasFile && read.file == places[i].file)
                throw rkCliUsageError(given[i]->option + " " + rkCliEscaped(given[i]->path) + ": is the input " +
                                      rkCliEscaped(input) +
                                      ", which would be written over; give the report a file "
                                      "of its own");
    }
    // A path that leads to stdout's own file is written through the open stream from here on, not
    // as a file beside it. This comes last because the messages above quote the path as it was
    // given.
    for (std::size_t i = 0; i < given.size(); ++i)
        if (places[i].standardOutput) given[i]->path = "-";
}

// True exactly when the error is left empty for stdout; a file target is passed on whole. The
// progress may be null for stdout.
bool write(const std::string& target, const std::string& text, std::string& error, std::FILE* stdoutStream,
           rkPlatformWholeFile::Progress* progress)
{
    if (target != "-") return rkPlatformWholeFile::write(target, text, error, progress);
    error.clear();
    // In pieces, so that a reader that takes the report slowly is seen to take it.
    constexpr std::size_t kPieceBytes = 64 * 1024;
    // Ends at the first error. A text of 150 KB goes out as pieces of 64, 64 and 22 KB, and an
    // empty one as none.
    for (std::size_t done = 0; done < text.size() && error.empty(); done += kPieceBytes) {
        const std::size_t piece = std::min(kPieceBytes, text.size() - done);
        // Each piece is flushed before the progress steps, so a step means that the piece has left
        // the stream's buffer and not just entered it.
        if (std::fwrite(text.data() + done, 1, piece, stdoutStream) != piece || std::fflush(stdoutStream) != 0)
            error = "cannot write to stdout: " + std::error_code(errno, std::generic_category()).message();
        else if (progress)
            progress->step();
    }
    if (error.empty() && std::fflush(stdoutStream) != 0)
        error = "cannot write to stdout: " + std::error_code(errno, std::generic_category()).message();
    return error.empty();
}

}  // namespace rkCliReportFile
