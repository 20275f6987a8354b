#include "platform/rkPlatformWholeFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/rkTestFolder.h"

namespace fs = std::filesystem;

// A report target is refused up front when writing it would hurt something that is not a report
// or could never succeed; a plain file, new or old, is taken and replaced whole.
TEST(rkPlatformWholeFile, RefusesDevicesAndFoldersAndTakesFiles)
{
    rkTestFolder folder;
    writeWholeFile(folder.path() / "old.json", "old");
    struct Case {
        std::string target;
        std::string refusal;
    };
    std::vector<Case> cases = {
        {(folder.path() / "new.json").string(), ""},
        {(folder.path() / "old.json").string(), ""},
        {folder.path().string(), "is a folder, not a file"},
    };
#if defined(_WIN32)
    for (const char* device :
         {R"(\\.\PhysicalDrive0)", R"(\\.\C:)", R"(\\?\GLOBALROOT\Device\Harddisk0\Partition0)", R"(\\.\COM1)", "NUL"})
        cases.push_back({device, "is a device, not a file"});
    // The device namespace also spells plain paths; those stay files.
    cases.push_back({R"(\\?\)" + (folder.path() / "long.json").string(), ""});
#else
    cases.push_back({"/dev/zero", "is a device, not a file"});
#endif
    for (const Case& c : cases) EXPECT_EQ(rkPlatformWholeFile::refusal(c.target), c.refusal) << c.target;

    std::string error;
    ASSERT_TRUE(rkPlatformWholeFile::write((folder.path() / "old.json").string(), "new", error)) << error;
    EXPECT_EQ(readWholeFile(folder.path() / "old.json"), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder.path()), fs::directory_iterator()).size(), 1u)
        << "no temporary file left beside it";
}
