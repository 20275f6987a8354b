#include "cli/rkCliDriveArgument.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/rkCliUsageError.h"
#include "platform/rkPlatformPath.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;

// A comma ends the root; a root with a comma of its own writes it twice. Each case names the
// folder the root must be and the cameras the rest of the argument asks for.
TEST(rkCliDriveArgument, ACommaInTheRootIsWrittenTwice)
{
    rkTestFolder parent;
    for (const char* name : {"a,b", "trail,", ",lead", "a"}) fs::create_directory(parent.path() / name);
    const std::string p = parent.path().string() + rkPlatformPath::kSeparator;
    const struct {
        std::string argument;
        std::string root;
        std::uint32_t cameras;
        bool ignore;
    } cases[] = {
        {p + "a,,b", "a,b", 1, false},
        {p + "a,,b,cameras=5", "a,b", 5, false},
        {p + "trail,,", "trail,", 1, false},
        {p + "trail,,,cameras=3,ignore", "trail,", 3, true},
        {p + ",,lead,ignore", ",lead", 1, true},
        // A single comma still ends the root, as it always did.
        {p + "a,cameras=2", "a", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const rkCliDriveArgument drive = rkCliDriveArgument::parse(c.argument);
        EXPECT_EQ(drive.root, rkPlatformPath::asDriveRoot(p + c.root));
        EXPECT_EQ(drive.cameras, c.cameras);
        EXPECT_EQ(drive.ignore, c.ignore);
    }
    // Written once, the comma of a folder's name splits the argument: the root is "a" and "b" is
    // no option.
    EXPECT_THROW(rkCliDriveArgument::parse(p + "a,b"), rkCliUsageError);
    // Written once at the end, it leaves the root "trail", which is no folder here.
    EXPECT_THROW(rkCliDriveArgument::parse(p + "trail,"), rkCliUsageError);
}
