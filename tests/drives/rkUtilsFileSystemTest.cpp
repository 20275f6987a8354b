#include "drives/rkUtilsFileSystem.h"

#if !defined(_WIN32)
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "support/rkTestFolder.h"

namespace fs = std::filesystem;

namespace {

#if !defined(_WIN32)  // permissions, users and links as POSIX has them
// Permission bits stop everybody but root, and the tests run as root on some machines. There a
// body that is about permissions runs in a child process that has given root up for this user.
constexpr uid_t kBoundUser = 65534;

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

// Hands a tree to the user a bound body runs as, so that it owns what it is to remove.
void handOver(const fs::path& top)
{
    if (!runsAsRoot()) return;
    ASSERT_EQ(::lchown(top.c_str(), kBoundUser, kBoundUser), 0);
    for (const auto& entry : fs::recursive_directory_iterator(top))
        ASSERT_EQ(::lchown(entry.path().c_str(), kBoundUser, kBoundUser), 0) << entry.path();
}

// The result of body as a user whom permission bits bind; nothing where no such user can be had.
std::optional<bool> runBoundByPermissions(const std::function<bool()>& body)
{
    if (!runsAsRoot()) return body();
    constexpr int kNoUser = 2;
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kBoundUser) != 0 || ::setuid(kBoundUser) != 0) ::_exit(kNoUser);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return std::nullopt;
    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "the bound body did not end normally";
        return false;
    }
    if (WEXITSTATUS(status) == kNoUser) return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

#endif
// Relative paths short enough to be refused need a working folder of the test's own.
class rkWorkingFolder {
public:
    explicit rkWorkingFolder(const fs::path& path) : previous_(fs::current_path()) { fs::current_path(path); }
    ~rkWorkingFolder() { fs::current_path(previous_); }
    rkWorkingFolder(const rkWorkingFolder&) = delete;
    rkWorkingFolder& operator=(const rkWorkingFolder&) = delete;

private:
    fs::path previous_;
};

#if !defined(_WIN32)  // permissions, users and links as POSIX has them
constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec;

// A tree whose every entry stands against removal by its mode: read-only files, folders that
// cannot be written to (the root among them), a hidden file and an empty read-only folder.
void makeReadOnlyTree(const fs::path& root)
{
    fs::create_directories(root / "sub" / "deeper" / "deepest");
    fs::create_directories(root / "empty");
    writeWholeFile(root / "top.txt", "top");
    writeWholeFile(root / ".hidden", "hidden");
    writeWholeFile(root / "sub" / "middle.txt", "middle");
    writeWholeFile(root / "sub" / "deeper" / "deepest" / "bottom.txt", "bottom");
    fs::permissions(root / "top.txt", fs::perms::owner_read);
    fs::permissions(root / ".hidden", fs::perms::owner_read);
    fs::permissions(root / "sub" / "middle.txt", fs::perms::none);
    fs::permissions(root / "sub" / "deeper" / "deepest" / "bottom.txt", fs::perms::owner_read);
    for (const fs::path& folder :
         {root / "sub" / "deeper" / "deepest", root / "sub" / "deeper", root / "sub", root / "empty", root})
        fs::permissions(folder, kReadOnlyFolder);
}

#endif
}  // namespace

TEST(rkUtilsFileSystem, RefusedArgumentsLeaveAnExistingFolderAlone)
{
    rkTestFolder folder;
    const rkWorkingFolder working(folder.path());
    fs::create_directories("abcdef/deeper");
    writeWholeFile("abcdef/data", "d");
    writeWholeFile("abcdef/deeper/file", "f");
    const std::string full = (folder.path() / "abcdef").string();
    const std::vector<std::string> before = filesBelow("abcdef");

    struct Case {
        std::string path;
        std::string guard;
        const char* why;
    };
    const Case cases[] = {
        {"abcdef", "abcdef", "six characters"},
        {"abcde/", "abcde", "six characters with the separator"},
        {"", "abcdef", "no path"},
        {full, "", "no guard"},
        {full, "elsewhere", "a guard that is not part of the path"},
        {full, full + "/deeper", "a guard longer than the path"},
        {full, "ABCDEF", "a guard that differs in case only"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(rkUtilsFileSystem::deleteADirectory(c.path, c.guard)) << c.why;
        EXPECT_EQ(filesBelow("abcdef"), before) << c.why;
    }
}

TEST(rkUtilsFileSystem, SevenCharactersAreEnoughToBeAccepted)
{
    rkTestFolder folder;
    const rkWorkingFolder working(folder.path());
    fs::create_directory("abcdef");
    writeWholeFile("abcdef/data", "d");

    EXPECT_TRUE(rkUtilsFileSystem::deleteADirectory("abcdef/", "abcdef"));
    EXPECT_FALSE(fs::exists(folder.path() / "abcdef"));
}

TEST(rkUtilsFileSystem, AMissingFolderCountsAsRemoved)
{
    rkTestFolder folder;
    const std::string missing = (folder.path() / "never-made").string();
    EXPECT_TRUE(rkUtilsFileSystem::deleteADirectory(missing, missing));
    EXPECT_TRUE(rkUtilsFileSystem::deleteADirectory(missing + "/", missing));
    EXPECT_TRUE(fs::is_directory(folder.path())) << "the folder around it is not touched";
}

#if !defined(_WIN32)  // permissions, users and links as POSIX has them
TEST(rkUtilsFileSystem, ReadOnlyEntriesAtAnyDepthGoWithTheRoot)
{
    for (const char* ending : {"", "/"}) {
        rkTestFolder folder;
        const fs::path root = folder.path() / "tree";
        // Shares the guard's text but lies beside the tree, not inside it.
        const fs::path sibling = folder.path() / "tree2";
        makeReadOnlyTree(root);
        fs::create_directory(sibling);
        writeWholeFile(sibling / "stays.txt", "s");
        handOver(folder.path());

        const std::string path = root.string() + ending;
        const std::optional<bool> removed =
            runBoundByPermissions([&] { return rkUtilsFileSystem::deleteADirectory(path, root.string()); });
        if (!removed) GTEST_SKIP() << "no user without root to remove the tree as";

        EXPECT_TRUE(*removed) << "ending '" << ending << "'";
        EXPECT_FALSE(fs::exists(root)) << "ending '" << ending << "'";
        EXPECT_EQ(filesBelow(sibling), std::vector<std::string>{"stays.txt"});
        EXPECT_TRUE(fs::is_directory(folder.path()));
    }
}
#endif

#if !defined(_WIN32)  // permissions, users and links as POSIX has them
TEST(rkUtilsFileSystem, AnEntryThatCannotBeRemovedStaysAndTheResultIsStillTrue)
{
    if (!runsAsRoot()) GTEST_SKIP() << "needs root to hand one folder of the tree to another user";
    rkTestFolder folder;
    const fs::path root = folder.path() / "tree";
    fs::create_directories(root / "locked");
    fs::create_directories(root / "other" / "deeper");
    writeWholeFile(root / "gone.txt", "g");
    writeWholeFile(root / "other" / "deeper" / "gone.txt", "g");
    writeWholeFile(root / "locked" / "kept.txt", "k");
    handOver(folder.path());
    // Owned by root, so the user the removal runs as can neither write to it nor change its mode.
    ASSERT_EQ(::lchown((root / "locked").c_str(), 0, 0), 0);
    ASSERT_EQ(::lchown((root / "locked" / "kept.txt").c_str(), 0, 0), 0);

    const std::optional<bool> removed =
        runBoundByPermissions([&] { return rkUtilsFileSystem::deleteADirectory(root.string(), root.string()); });
    if (!removed) GTEST_SKIP() << "no user without root to remove the tree as";

    EXPECT_TRUE(*removed);
    EXPECT_EQ(filesBelow(root), std::vector<std::string>{"locked/kept.txt"});
    EXPECT_FALSE(fs::exists(root / "other")) << "what could go, went";
}
#endif

#if !defined(_WIN32)  // permissions, users and links as POSIX has them
TEST(rkUtilsFileSystem, LinksInsideTheTreeAreRemovedButNeverFollowed)
{
    rkTestFolder outside;
    fs::create_directory(outside.path() / "kept");
    writeWholeFile(outside.path() / "kept" / "precious", "keep me");
    writeWholeFile(outside.path() / "alone", "keep me too");

    rkTestFolder folder;
    const fs::path root = folder.path() / "tree";
    fs::create_directories(root / "sub");
    fs::create_directory_symlink(outside.path() / "kept", root / "toFolder");
    fs::create_symlink(outside.path() / "alone", root / "sub" / "toFile");
    fs::create_symlink(outside.path() / "nothing", root / "dangling");

    EXPECT_TRUE(rkUtilsFileSystem::deleteADirectory(root.string(), root.string()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(filesBelow(outside.path()), (std::vector<std::string>{"alone", "kept/precious"}));
}
#endif

#if !defined(_WIN32)  // permissions, users and links as POSIX has them
TEST(rkUtilsFileSystem, ALinkGivenAsTheTreeIsNeverEntered)
{
    rkTestFolder outside;
    writeWholeFile(outside.path() / "precious", "keep me");
    rkTestFolder folder;
    const fs::path link = folder.path() / "treeLink";
    fs::create_directory_symlink(outside.path(), link);

    for (const char* ending : {"", "/", "//"}) {
        const std::string path = link.string() + ending;
        EXPECT_TRUE(rkUtilsFileSystem::deleteADirectory(path, link.string())) << ending;
        EXPECT_EQ(filesBelow(outside.path()), std::vector<std::string>{"precious"}) << ending;
    }
}
#endif

TEST(rkUtilsFileSystem, EntriesWhosePathIsTooLongStay)
{
    rkTestFolder folder;
    const fs::path root = folder.path() / "tree";
    fs::path deep = root;
    while (deep.string().size() + 1 + 200 <= 2000) deep /= std::string(200, 'd');
    fs::create_directories(deep);
    const std::size_t room = 2047 - deep.string().size() - 1;
    const std::string fits(room, 'f');
    const std::string tooLong(room + 1, 'x');
    writeWholeFile(deep / fits, "f");
    writeWholeFile(deep / tooLong, "x");
    writeWholeFile(root / "short.txt", "s");
    ASSERT_EQ((deep / fits).string().size(), 2047u);

    EXPECT_TRUE(rkUtilsFileSystem::deleteADirectory(root.string(), root.string()));
    EXPECT_TRUE(fs::exists(deep / tooLong));
    EXPECT_FALSE(fs::exists(deep / fits)) << "a path of exactly 2047 characters is still removed";
    EXPECT_FALSE(fs::exists(root / "short.txt"));
}

#if !defined(_WIN32)  // permissions, users and links as POSIX has them
TEST(rkUtilsFileSystem, DeleteAFileRemovesFilesAndLinksAndAcceptsAbsence)
{
    rkTestFolder folder;
    const fs::path readOnly = folder.path() / "readOnly.txt";
    writeWholeFile(readOnly, "r");
    fs::permissions(readOnly, fs::perms::owner_read);
    const fs::path target = folder.path() / "target.txt";
    writeWholeFile(target, "t");
    const fs::path link = folder.path() / "link";
    fs::create_symlink(target, link);
    const fs::path missing = folder.path() / "missing.txt";

    EXPECT_TRUE(rkUtilsFileSystem::deleteAFile(readOnly.string()));
    EXPECT_FALSE(fs::exists(readOnly));
    EXPECT_TRUE(rkUtilsFileSystem::deleteAFile(link.string()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::exists(target)) << "the link went, not what it points to";
    EXPECT_TRUE(rkUtilsFileSystem::deleteAFile(missing.string()));
    EXPECT_FALSE(fs::exists(missing));
}
#endif

#if !defined(_WIN32)  // permissions, users and links as POSIX has them
TEST(rkUtilsFileSystem, DeleteAFileReportsAFileThatStays)
{
    rkTestFolder folder;
    const fs::path locked = folder.path() / "locked";
    fs::create_directory(locked);
    writeWholeFile(locked / "kept.txt", "k");
    fs::permissions(locked, kReadOnlyFolder);
    handOver(folder.path());

    const std::string path = (locked / "kept.txt").string();
    const std::optional<bool> deleted = runBoundByPermissions([&] { return rkUtilsFileSystem::deleteAFile(path); });
    if (!deleted) GTEST_SKIP() << "no user without root to delete the file as";

    EXPECT_FALSE(*deleted);
    EXPECT_TRUE(fs::exists(locked / "kept.txt"));
    EXPECT_FALSE(rkUtilsFileSystem::deleteAFile(folder.path().string())) << "a folder is no file";
}
#endif
