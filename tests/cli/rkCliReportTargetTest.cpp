#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/rkCliTestSteps.h"
#include "support/rkSampleReports.h"
#include "support/rkTestFaultMount.h"
#include "support/rkTestFolder.h"
#include "support/rkTestFrozenDrive.h"
#include "support/rkTestLink.h"
#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Report targets a hostile user or an unlucky drive puts in the way: the report never goes through
// a link, never over another output or an input, never into a test folder however it is reached,
// and never waits on a drive without end or leaves a file behind.

namespace {

// A short write test of one drive with the report options given.
std::vector<std::string> quickTest(const rkTestFolder& drive, const std::vector<std::string>& reports,
                                   const char* seconds = "1")
{
    std::vector<std::string> arguments{
        KORVEL_STT_BINARY, "throughput", "--drive", drive.path().string() + ",bitrate=32", "--seconds", seconds};
    arguments.insert(arguments.end(), reports.begin(), reports.end());
    return arguments;
}

std::string readText(const fs::path& path)
{
    const auto bytes = readWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Thaws the drive after a while unless told to stand down first: a run that would wait on the
// frozen drive forever ends, and the test fails on what it finds instead of hanging.
class ThawLater {
public:
    ThawLater(rkTestFrozenDrive& drive, std::chrono::seconds after)
        : thread_([this, &drive, after] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!wake_.wait_for(lock, after, [this] { return done_; })) drive.thaw();
          })
    {}
    ~ThawLater()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

// Another user may put a link where root's report goes: the link is replaced by the report, and
// what it points to (a file of root's, or nothing) stays as it was.
TEST(rkCliReportTarget, ALinkAtTheTargetIsReplacedNeverFollowed)
{
    if (!linksCanBeMade()) GTEST_SKIP() << kNoLinks;
    rkTestFolder drive, reports, elsewhere;
    const fs::path victim = elsewhere.path() / "shadow";
    writeWholeFile(victim, "root:secret\n");
    fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(victim, reports.path() / "vm.json");
    fs::create_symlink(elsewhere.path() / "missing", reports.path() / "vm.html");

    rkTestProcess process(quickTest(
        drive, {"--json", (reports.path() / "vm.json").string(), "--report", (reports.path() / "vm.html").string()}));
    ASSERT_EQ(process.wait(), 0) << process.out() << process.err();

    EXPECT_EQ(readText(victim), "root:secret\n") << "the file the link points to is untouched";
    EXPECT_EQ(fs::status(victim).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(namesIn(elsewhere.path()), std::vector<std::string>{"shadow"})
        << "nothing made through the dangling link";
    for (const char* name : {"vm.json", "vm.html"})
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(reports.path() / name))) << name << " is the report now";
    nlohmann::json report;
    ASSERT_NO_THROW(report = nlohmann::json::parse(readText(reports.path() / "vm.json")));
    EXPECT_EQ(report["status"], "Processing Complete");
    EXPECT_NE(readText(reports.path() / "vm.html").find("<html"), std::string::npos);
    EXPECT_EQ(namesIn(reports.path()), (std::vector<std::string>{"vm.html", "vm.json"})) << "no temporary file left";
}

// Outputs are told apart by what they lead to, not by spelling: a bind mount, another name of
// stdout or the file stdout goes to, and merge's own inputs. Each is one line and exit code 2
// before any drive or file is touched.
TEST(rkCliReportTarget, OutputsThatMeetEachOtherOrAnInputAreRefusedBeforeAnythingIsWritten)
{
    rkTestFolder drive, reports;
    rkSamplePlan plan;
    const std::string first = rkSampleThroughputJson(plan);
    plan.host = "rec-02";
    const std::string second = rkSampleThroughputJson(plan);
    const fs::path a = reports.path() / "a.json", b = reports.path() / "b.json", hosts = reports.path() / "hosts.txt";
    writeWholeFile(a, first);
    writeWholeFile(b, second);
    writeWholeFile(hosts, "rec-01\nrec-02\n");
    const fs::path redirected = reports.path() / "out.txt";
    fs::create_directory(reports.path() / "one");
    fs::create_directory(reports.path() / "two");
    const rkTestBindMount bind((reports.path() / "one").string(), (reports.path() / "two").string());

    struct Case {
        const char* why;
        std::vector<std::string> arguments;
        std::string mentions;
    };
    std::vector<Case> cases = {
        {"merge's JSON over a report it reads",
         {KORVEL_STT_BINARY, "merge", a.string(), b.string(), "--json", a.string()},
         "--json " + a.string() + ": is the input " + a.string()},
        {"merge's page over a report it reads",
         {KORVEL_STT_BINARY, "merge", b.string(), "--report", reports.path().string() + "/./b.json"},
         "is the input " + b.string()},
        {"merge's page over its hosts file",
         {KORVEL_STT_BINARY, "merge", a.string(), "--expect", hosts.string(), "--report", hosts.string()},
         "is the input " + hosts.string()},
        {"/dev/stdout and -", quickTest(drive, {"--json", "/dev/stdout", "--report", "-"}),
         "--report -: is stdout, which --json already takes"},
        {"- and /proc/self/fd/1", quickTest(drive, {"--json", "-", "--prometheus", "/proc/self/fd/1"}),
         "--prometheus /proc/self/fd/1: is stdout, which --json already takes"},
    };
    std::vector<std::string> redirectedRun{"/bin/sh", "-c", "exec \"$0\" \"$@\" >" + redirected.string()};
    for (const auto& argument : quickTest(drive, {"--json", redirected.string(), "--report", "-"}))
        redirectedRun.push_back(argument);
    cases.push_back(
        {"the file stdout goes to and -", redirectedRun, "--report -: is stdout, which --json already takes"});
    if (bind.available())
        cases.push_back({"one folder under two names",
                         quickTest(drive, {"--json", (reports.path() / "one" / "n.out").string(), "--report",
                                           (reports.path() / "two" / "n.out").string()}),
                         "names the same file as --json"});

    for (const Case& c : cases) {
        rkTestProcess process(c.arguments);
        EXPECT_EQ(process.wait(), 2) << c.why << "\n" << process.out() << process.err();
        EXPECT_EQ(std::count(process.err().begin(), process.err().end(), '\n'), 1) << c.why << "\n" << process.err();
        EXPECT_EQ(process.err().rfind("korvel-stt: ", 0), 0u) << c.why << "\n" << process.err();
        EXPECT_NE(process.err().find(c.mentions), std::string::npos) << c.why << "\n" << process.err();
        EXPECT_TRUE(fs::is_empty(drive.path())) << c.why << ": the drive was not touched";
        EXPECT_EQ(readText(a), first) << c.why;
        EXPECT_EQ(readText(b), second) << c.why;
        EXPECT_EQ(readText(hosts), "rec-01\nrec-02\n") << c.why;
        EXPECT_TRUE(fs::is_empty(reports.path() / "one")) << c.why;
    }
    EXPECT_EQ(readText(redirected), "");
}

// Standard output counts once however it is spelled: named /dev/stdout, it takes the report alone
// and the human text goes to stderr, as with -.
TEST(rkCliReportTarget, AnotherNameOfStdoutTakesTheReportAlone)
{
    rkTestFolder drive;
    rkTestProcess process(quickTest(drive, {"--json", "/dev/stdout"}));
    ASSERT_EQ(process.wait(), 0) << process.out() << process.err();
    nlohmann::json report;
    ASSERT_NO_THROW(report = nlohmann::json::parse(process.out())) << process.out();
    EXPECT_EQ(report["status"], "Processing Complete");
    EXPECT_NE(process.err().find("Throughput OK"), std::string::npos) << process.err();
}

// A report reached through a bind mount of the test folder, of a folder inside it or of the drive
// itself would be emptied by validation, or take the test folder's place.
TEST(rkCliReportTarget, TheTestFolderIsFoundThroughABindMount)
{
    rkTestFolder drive, freshDrive, aliases;
    const fs::path testFolder = drive.path() / "KorvelRecordingTest";
    fs::create_directories(testFolder / "x");
    for (const char* alias : {"x", "test", "drive", "fresh"}) fs::create_directory(aliases.path() / alias);
    const rkTestBindMount x((testFolder / "x").string(), (aliases.path() / "x").string());
    const rkTestBindMount test(testFolder.string(), (aliases.path() / "test").string());
    const rkTestBindMount whole(drive.path().string(), (aliases.path() / "drive").string());
    const rkTestBindMount fresh(freshDrive.path().string(), (aliases.path() / "fresh").string());
    if (!x.available() || !test.available() || !whole.available() || !fresh.available())
        GTEST_SKIP() << "needs root to bind-mount folders";

    struct Case {
        const rkTestFolder* drive;
        fs::path target;
    };
    const Case cases[] = {
        {&drive, aliases.path() / "x" / "r.json"},
        {&drive, aliases.path() / "test" / "r.json"},
        {&drive, aliases.path() / "drive" / "KorvelRecordingTest" / "x" / "r.json"},
        // No test folder yet: the report would take the place validation makes it in.
        {&freshDrive, aliases.path() / "fresh" / "KorvelRecordingTest"},
    };
    for (const Case& c : cases) {
        rkTestProcess process(quickTest(*c.drive, {"--json", c.target.string()}));
        EXPECT_EQ(process.wait(), 2) << c.target << "\n" << process.out() << process.err();
        EXPECT_NE(process.err().find("lies in the test folder of --drive " + c.drive->path().string()),
                  std::string::npos)
            << c.target << "\n"
            << process.err();
        EXPECT_TRUE(fs::is_directory(testFolder / "x")) << c.target << ": validation did not run";
        EXPECT_TRUE(fs::is_empty(freshDrive.path())) << c.target;
    }
}

// A drive that takes no changes when the test begins would hold the report's write at the end: its
// folder is found not answering within a few seconds, before any drive is touched.
TEST(rkCliReportTarget, AReportFolderOnAFrozenDriveIsRefusedBeforeTheTest)
{
    rkTestFolder drive;
    rkTestFrozenDrive reports;
    if (!reports.available()) GTEST_SKIP() << reports.unavailableReason();
    ASSERT_TRUE(reports.freeze());
    const ThawLater watchdog(reports, std::chrono::seconds(60));
    const std::string target = reports.root() + "r.json";
    const auto start = Clock::now();
    rkTestProcess process(quickTest(drive, {"--json", target}));
    EXPECT_EQ(process.wait(), 2) << process.out() << process.err();
    EXPECT_LT(secondsSince(start), 20.0) << "refused in a few seconds, not at the thaw";
    EXPECT_EQ(process.err(), "korvel-stt: --json " + target + ": its folder does not answer (checked for 5 s)\n");
    EXPECT_TRUE(fs::is_empty(drive.path())) << "the drive was not touched";
}

// Ctrl-C while the report waits on a drive that froze during the test ends the tool at once, and
// when the drive thaws no temporary file appears.
TEST(rkCliReportTarget, CtrlCWhileTheReportWaitsOnAFrozenDriveLeavesNoFileBehind)
{
    rkTestFolder drive;
    rkTestFrozenDrive reports;
    if (!reports.available()) GTEST_SKIP() << reports.unavailableReason();
    const std::string target = reports.root() + "r.json";
    rkTestProcess process(quickTest(drive, {"--json", target}, "3"));
    ASSERT_TRUE(process.waitForOutput("Processing drive: ")) << process.out() << process.err();
    ASSERT_TRUE(reports.freeze());
    const ThawLater watchdog(reports, std::chrono::seconds(60));
    ASSERT_TRUE(process.waitForOutput("Throughput OK")) << process.out() << process.err();
    // The report's write begins right after the closing lines and waits on the drive.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto start = Clock::now();
    process.signal(SIGINT);
    EXPECT_EQ(process.wait(), 4) << process.out() << process.err();
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_NE(process.err().find("unable to write the report to " + target + ": interrupted"), std::string::npos)
        << process.err();
    ASSERT_TRUE(reports.thaw());
    // What the held write does once the drive moves again comes within moments.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(namesIn(reports.path()), std::vector<std::string>{"lost+found"});
}

// A write that makes no progress is given up after the stall time (shortened here), with a line
// that says why; what it made goes once the drive answers again.
TEST(rkCliReportTarget, AReportWriteThatMakesNoProgressIsGivenUpAndLeavesNothing)
{
    rkTestFaultMount reports;
    if (!reports.available()) GTEST_SKIP() << reports.unavailableReason();
    rkTestFolder streams;
    std::FILE* out = std::fopen((streams.path() / "out").c_str(), "wb");
    std::FILE* err = std::fopen((streams.path() / "err").c_str(), "wb");
    ASSERT_TRUE(out && err);
    ASSERT_TRUE(reports.setMode(rkTestFaultMount::Mode::hang));
    const std::string target = reports.root() + "r.json";
    const auto start = Clock::now();
    const bool written = rkCliTestSteps::writeReport(
        target, [] { return std::string("{}\n"); }, {out, err}, std::chrono::seconds(1));
    const double waited = secondsSince(start);
    std::fclose(out);
    std::fclose(err);
    EXPECT_FALSE(written);
    EXPECT_GE(waited, 1.0);
    EXPECT_LT(waited, 10.0);
    EXPECT_EQ(readText(streams.path() / "err"), "korvel-stt: unable to write the report to " + target +
                                                    ": the drive does not answer (no progress for 1 s)\n");
    ASSERT_TRUE(reports.setMode(rkTestFaultMount::Mode::normal));
    // The held calls go on now, within moments, and end in the removal of whatever they made.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(namesIn(reports.backing()), std::vector<std::string>{});
}
