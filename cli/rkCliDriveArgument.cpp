/*
 * Turns a --drive text into a root folder with its settings, then checks the drives against one
 * another. Parsing splits off the root, opens it as a folder, and reads the remaining items one by
 * one; a setting not given keeps the argument's default. The check across drives compares folders
 * on disk and needs the complete list, so it follows parsing. Refusals are thrown as
 * rkCliUsageError, naming the argument with the user's text escaped.
 */
#include "cli/rkCliDriveArgument.h"

#include <cerrno>
#include <charconv>
#include <set>
#include <utility>

#include "cli/rkCliEscape.h"
#include "cli/rkCliUsageError.h"
#include "drives/rkDriveConfig.h"
#include "drives/rkRetentionFigures.h"
#include "drives/rkStorageSpace.h"
#include "drives/rkNestedDrives.h"
#include "common/rkUtilsFormat.h"
#include "platform/rkPlatformFileSystem.h"
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformPath.h"

std::uint32_t rkCliParseUnsigned(const std::string& text, std::uint32_t low, std::uint32_t high,
                                 const std::string& argument)
{
    // Decimal digits and nothing else: from_chars alone would still take a number that merely
    // begins the text, so the whole text must be digits.
    unsigned long long value = 0;
    const char* const end = text.data() + text.size();
    // An empty text, a sign or a space stops at this test. Digits too many for unsigned long long
    // pass it, but from_chars then reports a range error and they get the same message.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::from_chars(text.data(), end, value).ec != std::errc())
        throw rkCliUsageError(argument + ": Enter a positive integer.");
    // Compared before narrowing: 4294967297 would become 1 as a 32-bit number and could pass for a
    // valid value.
    if (value < low || value > high)
        throw rkCliUsageError(argument + ": " + rkFormat("Enter an integer between %u and %u.", low, high));
    return static_cast<std::uint32_t>(value);
}

std::string rkCliExistingRoot(const std::string& path, const std::string& argument)
{
    rkPlatformFolder folder;
    // Cleared first, so that the code read below cannot be one left by an earlier call.
    errno = 0;
    if (!folder.openPath(path)) {
        // There but closed to this user, or no folder: say so, rather than send them looking for a
        // typing error.
        const bool denied = errno == EACCES || errno == EPERM;
        if (denied) throw rkCliUsageError(argument + ": permission denied: " + rkCliEscaped(path));
        if (rkPlatformFileSystem::pathExists(path))
            throw rkCliUsageError(argument + ": cannot be opened as a folder: " + rkCliEscaped(path));
        throw rkCliUsageError(argument + ": no such folder: " + rkCliEscaped(path));
    }
    std::string root = rkPlatformPath::asDriveRoot(path);
    // Both limits measure the root as asDriveRoot returns it, not as typed. It must be shorter
    // than this one but may equal the next.
    if (root.size() >= rkDriveConfig::kDriveNameSize)
        throw rkCliUsageError(argument + ": the folder's path is too long");
    // The next test could not remove what this one leaves deeper than that, and would refuse to run.
    if (root.size() > rkStorageSpace::longestUsableRoot())
        throw rkCliUsageError(
            argument + ": " +
            rkFormat("the folder's path is too long for the test's folders below it (at most %u characters)",
                     static_cast<unsigned>(rkStorageSpace::longestUsableRoot())));
    return root;
}

rkCliDriveArgument rkCliDriveArgument::parse(const std::string& text)
{
    const std::string argument = "--drive " + rkCliEscaped(text);
    rkCliDriveArgument drive;
    // A comma of the root is written twice; the first single comma ends the root.
    std::string root;
    // A pair adds one comma by skipping its first half: "/mnt/a,,b,days=7" gives the root
    // "/mnt/a,b" and leaves comma at index 9, where the options begin.
    std::size_t comma = 0;
    for (; comma < text.size(); ++comma) {
        if (text[comma] == ',') {
            if (comma + 1 >= text.size() || text[comma + 1] != ',') break;
            ++comma;
        }
        root += text[comma];
    }
    // npos means that no options follow and the loop is skipped. A single comma ending the text
    // does not get here as npos: it enters the loop with an empty item, which is refused.
    if (comma >= text.size()) comma = std::string::npos;
    drive.root = rkCliExistingRoot(root, argument);
    std::size_t start = 0;
    bool seenCameras = false, seenBitrate = false, seenDays = false;
    while (comma != std::string::npos) {
        // Takes the text up to the next comma. When there is none, the item runs to the end and
        // the npos left in comma ends the loop.
        start = comma + 1;
        comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t equals = item.find('=');
        // Without '=', equals is npos and key is the whole item, which is why the branches test
        // equals as well: a bare "cameras" is refused.
        const std::string key = item.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : item.substr(equals + 1);
        // The seen flag is part of the condition, so a second "cameras=8" matches no branch and
        // ends in the usage error instead of replacing the first value.
        if (key == "cameras" && equals != std::string::npos && !seenCameras) {
            drive.cameras = rkCliParseUnsigned(value, rkDriveConfig::kMinCameras, rkDriveConfig::kMaxCameras,
                                               argument + " (cameras)");
            seenCameras = true;
        } else if (key == "bitrate" && equals != std::string::npos && !seenBitrate) {
            drive.bitrateKbps = rkCliParseUnsigned(value, rkDriveConfig::kMinBitrateKbps,
                                                   rkDriveConfig::kMaxBitrateKbps, argument + " (bitrate)");
            seenBitrate = true;
        } else if (key == "days" && equals != std::string::npos && !seenDays) {
            drive.retentionDays = rkCliParseUnsigned(value, rkRetentionFigures::kMinDays, rkRetentionFigures::kMaxDays,
                                                     argument + " (days)");
            seenDays = true;
        } else if (item == "ignore" && !drive.ignore) {
            // The field serves as its own seen flag. The whole item is compared, so "ignore=1" is
            // refused.
            drive.ignore = true;
        } else {
            throw rkCliUsageError(argument + ": unexpected '" + rkCliEscaped(item) + "'; the form is " +
                                  rkFormat("ROOT[,cameras=%u..%u][,bitrate=%u..%u][,days=%u..%u][,ignore]",
                                           rkDriveConfig::kMinCameras, rkDriveConfig::kMaxCameras,
                                           rkDriveConfig::kMinBitrateKbps, rkDriveConfig::kMaxBitrateKbps,
                                           rkRetentionFigures::kMinDays, rkRetentionFigures::kMaxDays) +
                                  ", each at most once");
        }
    }
    return drive;
}

void rkCliCheckDriveRoots(const std::vector<rkCliDriveArgument>& drives)
{
    std::set<rkPlatformFileSystem::Identity> folders;
    for (const auto& drive : drives) {
        rkPlatformFileSystem::Identity folder;
        // Identity is asked of the disk again, so a folder that has gone since it was parsed is
        // refused here.
        if (!rkPlatformFileSystem::identity(drive.root, folder))
            throw rkCliUsageError("--drive " + rkCliEscaped(drive.root) + ": no such folder");
        // The same folder under two spellings would be tested twice at once.
        if (!folders.insert(folder).second)
            throw rkCliUsageError("--drive " + rkCliEscaped(drive.root) +
                                  ": The drive configuration already exists. Please select another drive");
    }
    // Removing the outer drive's old test data would take the inner drive's files with it.
    std::vector<std::string> roots;
    for (const auto& drive : drives) roots.push_back(drive.root);
    // The pair holds indexes into roots, which was filled in the order of drives, so they select
    // the matching drives too.
    if (const auto nested = rkNestedDrives(roots).firstPair())
        throw rkCliUsageError("--drive " + rkCliEscaped(drives[nested->inner].root) +
                              ": lies inside the test folder of --drive " + rkCliEscaped(drives[nested->outer].root) +
                              ", which the test empties");
}
