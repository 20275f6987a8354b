/*
 * Checks when one drive root counts as lying inside another drive's KorvelRecordingTest folder,
 * through the three questions the class answers: the first nested pair of a list, whether a root
 * nests with a set, and whether one listed drive lies in another. The tests build real folders,
 * links and bind mounts, because the answer depends on what the paths lead to and not on their
 * text. Pairs are positions in the list given to the constructor, the inner drive first.
 */
#include "drives/rkNestedDrives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/rkPlatformPath.h"
#include "support/rkTestFolder.h"
#include "support/rkTestLink.h"
#include "support/rkTestMount.h"

namespace fs = std::filesystem;

namespace {

// Puts a path made in a test into the platform's drive-root form before it enters a list.
std::string rootOf(const fs::path& folder)
{
    return rkPlatformPath::asDriveRoot(folder.string());
}

}  // namespace

TEST(rkNestedDrives, TheFirstPairInListOrderIsFound)
{
    rkTestFolder outer, other;
    const fs::path inner = outer.path() / "KorvelRecordingTest" / "inner";
    // Since inner itself lies in outer's test folder, deeper lies in the test folders of both,
    // which gives the order of search something to decide.
    const fs::path deeper = inner / "KorvelRecordingTest" / "deeper";
    fs::create_directories(deeper);
    fs::create_directories(outer.path() / "KorvelRecordingTestX");
    const std::string o = outer.root(), i = rootOf(inner), d = rootOf(deeper), x = other.root();
    const std::string beside = rootOf(outer.path() / "KorvelRecordingTestX");
    // This folder is never created, although its path would lie in outer's test folder.
    const std::string missing = rootOf(outer.path() / "KorvelRecordingTest" / "missing");
    struct Case {
        std::vector<std::string> roots;
        std::optional<std::pair<std::size_t, std::size_t>> pair;
        const char* why;
    };
    // With {x, d, i, o}, d at 1 lies in both i at 2 and o at 3, and i lies in o as well. The
    // lowest inner position wins, then the lowest outer one, hence {1, 2}.
    const Case cases[] = {
        {{o, x}, std::nullopt, "unrelated"},
        {{}, std::nullopt, "no drive at all"},
        {{o, beside}, std::nullopt, "a folder whose name merely begins like the test folder"},
        {{o, missing}, std::nullopt, "a root that does not exist nests with nothing"},
        {{o, i}, std::pair<std::size_t, std::size_t>{1, 0}, "inner after outer"},
        {{i, x, o}, std::pair<std::size_t, std::size_t>{0, 2}, "inner before outer"},
        {{x, d, i, o}, std::pair<std::size_t, std::size_t>{1, 2}, "the first inner drive, then its first outer one"},
        {{o, rootOf(outer.path() / "KorvelRecordingTest")},
         std::pair<std::size_t, std::size_t>{1, 0},
         "the test folder itself"},
    };
    for (const Case& c : cases) {
        const auto pair = rkNestedDrives(c.roots).firstPair();
        ASSERT_EQ(pair.has_value(), c.pair.has_value()) << c.why;
        // Both are empty here, as the assertion above has just shown, so there are no positions to
        // compare.
        if (!pair) continue;
        EXPECT_EQ(pair->inner, c.pair->first) << c.why;
        EXPECT_EQ(pair->outer, c.pair->second) << c.why;
    }
}

TEST(rkNestedDrives, ARootNestsWithASetEitherWay)
{
    rkTestFolder outer, other;
    const fs::path inner = outer.path() / "KorvelRecordingTest" / "inner";
    fs::create_directories(inner);
    // The set holds one drive only, so each answer below can come from that drive alone.
    const rkNestedDrives justOuter({outer.root()});
    EXPECT_TRUE(justOuter.nestsWith(rootOf(inner))) << "inside a drive of the set";
    EXPECT_FALSE(justOuter.nestsWith(other.root()));
    EXPECT_FALSE(justOuter.nestsWith(outer.root())) << "a drive lies in its own test folder not";
    const rkNestedDrives justInner({rootOf(inner)});
    EXPECT_TRUE(justInner.nestsWith(outer.root())) << "holding a drive of the set in its test folder";
    EXPECT_FALSE(justInner.nestsWith(other.root()));
    EXPECT_FALSE(rkNestedDrives({}).nestsWith(outer.root()));
}

// The command line checks every --drive against every other: a thousand drives, each resolved once.
TEST(rkNestedDrives, AThousandDrivesAreComparedAndTheNestedPairFound)
{
    rkTestFolder parent;
    std::vector<std::string> roots;
    // These are d0 to d990 in order, so a drive's number is also its position, and the next root
    // added gets position 991.
    for (int i = 0; i < 991; ++i) {
        const fs::path drive = parent.path() / ("d" + std::to_string(i));
        fs::create_directory(drive);
        roots.push_back(rootOf(drive));
    }
    // Names such as d5, d50 and d500 begin alike, yet no pair may come of that.
    EXPECT_FALSE(rkNestedDrives(roots).firstPair().has_value());
    const fs::path inner = parent.path() / "d500" / "KorvelRecordingTest" / "late";
    fs::create_directories(inner);
    roots.push_back(rootOf(inner));
    // A new object is built over the longer list, after the inner folder has been created. The
    // expected pair is the late root at 991 inside d500 at 500.
    const auto pair = rkNestedDrives(roots).firstPair();
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->inner, 991u);
    EXPECT_EQ(pair->outer, 500u);
}

// A bind mount shows a folder under another path: a drive root that is such an alias of a folder
// in another drive's test folder nests with that drive, and so does a drive inside the test folder
// of an alias of another drive's root. Both ways of listing them find the pair.
TEST(rkNestedDrives, ABindAliasNestsAsTheFolderItShows)
{
    // Three of these serve as mount points: alias will show inner, outerAlias will show outer
    // itself, and unrelated a folder next to outer's test folder.
    rkTestFolder outer, alias, outerAlias, unrelated;
    const fs::path inner = outer.path() / "KorvelRecordingTest" / "sub";
    fs::create_directories(inner);
    fs::create_directories(outer.path() / "beside");
    rkTestBindMount innerBind(inner.string(), alias.path().string());
    if (!innerBind.available()) GTEST_SKIP() << "bind mounts need root";
    rkTestBindMount outerBind(outer.path().string(), outerAlias.path().string());
    rkTestBindMount besideBind((outer.path() / "beside").string(), unrelated.path().string());
    // The first mount has already succeeded, so a failure of the other two is an error and no
    // reason to skip.
    ASSERT_TRUE(outerBind.available() && besideBind.available());

    using Pair = std::pair<std::size_t, std::size_t>;
    struct Case {
        std::vector<std::string> roots;
        std::optional<Pair> pair;
        const char* why;
    };
    // In the row with aliases on both sides neither path contains the other. What they show
    // decides: alias leads to outer's KorvelRecordingTest/sub and outerAlias to outer, so position
    // 1 is the inner drive.
    const Case cases[] = {
        {{outer.root(), alias.root()}, Pair{1, 0}, "the alias of a folder in the test folder, listed after"},
        {{alias.root(), outer.root()}, Pair{0, 1}, "the alias of a folder in the test folder, listed before"},
        {{outerAlias.root(), rootOf(inner)}, Pair{1, 0}, "a folder in the test folder of the outer drive's alias"},
        {{outerAlias.root(), alias.root()}, Pair{1, 0}, "aliases on both sides"},
        {{outer.root(), unrelated.root()}, std::nullopt, "the alias of a folder beside the test folder"},
    };
    for (const Case& c : cases) {
        const auto pair = rkNestedDrives(c.roots).firstPair();
        ASSERT_EQ(pair.has_value(), c.pair.has_value()) << c.why;
        if (!pair) continue;
        EXPECT_EQ(pair->inner, c.pair->first) << c.why;
        EXPECT_EQ(pair->outer, c.pair->second) << c.why;
    }
    EXPECT_TRUE(rkNestedDrives({outer.root()}).nestsWith(alias.root())) << "the desktop's drive lists ask this way";
    EXPECT_TRUE(rkNestedDrives({alias.root()}).nestsWith(outerAlias.root()));
    EXPECT_FALSE(rkNestedDrives({outer.root()}).nestsWith(unrelated.root()));
}

TEST(rkNestedDrives, ADriveLiesInTheTestDataOfAnotherOnlyInsideItsTestFolder)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    rkTestFolder outer, elsewhere;
    fs::create_directories(outer.path() / "KorvelRecordingTest/sub");
    fs::create_directories(outer.path() / "KorvelRecordingTestX");
    // By its text this link has nothing to do with outer; only following it shows that it ends in
    // outer's test folder.
    fs::create_directory_symlink(outer.path() / "KorvelRecordingTest/sub", elsewhere.path() / "link");
    const std::string o = outer.root();
    struct Case {
        std::string root;
        bool inside;
    };
    // Roots come with and without a closing slash, and the test folder itself counts as inside.
    const Case cases[] = {
        {o + "KorvelRecordingTest/sub/", true},
        {o + "KorvelRecordingTest", true},
        {(elsewhere.path() / "link").string(), true},
        {o + "KorvelRecordingTestX/", false},
        {o, false},
        {elsewhere.root(), false},
        {o + "KorvelRecordingTest/missing/", false},
    };
    // The first argument is the position of the supposed inner drive, the second that of the outer
    // one. For the row with o alone the list holds the same root twice, and it still does not lie
    // in itself.
    for (const Case& c : cases) EXPECT_EQ(rkNestedDrives({c.root, o}).liesIn(0, 1), c.inside) << c.root;
    EXPECT_FALSE(rkNestedDrives({o, o + "KorvelRecordingTest/sub/"}).liesIn(0, 1)) << "the outer one is not inside";
}
