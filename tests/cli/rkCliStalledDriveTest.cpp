#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "support/rkTestFaultMount.h"
#include "support/rkTestFolder.h"
#include "support/rkTestFrozenDrive.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;
using Mode = rkTestFaultMount::Mode;

// Drives that stop answering in each phase of a run: the tool ends on its own, or on Ctrl-C, with
// an honest verdict and exit code, whatever the drive does.

namespace {

// A frozen file system takes reads but holds every change; old test data makes the removal the
// first step that waits on it.
bool frozenWithOldData(rkTestFrozenDrive& drive)
{
    fs::create_directories(drive.path() / "KorvelRecordingTest" / "VideoStreams2Write");
    std::ofstream(drive.path() / "KorvelRecordingTest" / "VideoStreams2Write" / "old.vit") << "old";
    return drive.freeze();
}

}  // namespace

TEST(rkCliStalledDrive, ADriveThatStopsAnsweringInValidationEndsItNamingTheDriveAndTheStep)
{
    rkTestFrozenDrive drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    ASSERT_TRUE(frozenWithOldData(drive));
    rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", drive.root() + ",bitrate=32", "--seconds", "1"});
    ASSERT_TRUE(process.waitForOutput("does not answer")) << process.out() << process.err();
    // A thread blocked on a frozen file system leaves only when it thaws; the tool has said its
    // last line before that.
    drive.thaw();
    EXPECT_EQ(process.wait(), 3) << process.out() << process.err();
    EXPECT_NE(
        process.out().find("Error. The drive does not answer: " + drive.root() + " (deleting data from previous tests"),
        std::string::npos)
        << process.out();
    EXPECT_EQ(process.out().find("Processing..."), std::string::npos) << "no timed phase after a failed validation";
}

TEST(rkCliStalledDrive, CtrlCEndsAValidationStalledOnADrive)
{
    rkTestFrozenDrive drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    ASSERT_TRUE(frozenWithOldData(drive));
    rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", drive.root() + ",bitrate=32", "--seconds", "1"});
    ASSERT_TRUE(process.waitForOutput("Deleting data from previous tests...")) << process.out();
    process.signal(SIGINT);
    ASSERT_TRUE(process.waitForOutput("Processing Aborted")) << process.out() << process.err();
    drive.thaw();
    EXPECT_EQ(process.wait(), 130) << process.out() << process.err();
    EXPECT_EQ(process.out().find("does not answer"), std::string::npos) << "Ctrl-C came before the stall time";
}

// The reason says how long the hung drive was waited for: the stop timeout, or the half second
// that Ctrl-C leaves, also when Ctrl-C comes while the stop already waits on the drive.
TEST(rkCliStalledDrive, ADriveThatHangsInTheTimedPhaseIsProblemAndTheRunEnds)
{
    enum class Interrupt { none, whileRunning, whileStopping };
    const struct {
        Interrupt interrupt;
        const char* name;
        const char* reason;
    } cases[] = {
        {Interrupt::none, "end of the test", "The drive did not respond within 5 seconds of the stop"},
        {Interrupt::whileRunning, "Ctrl-C", "The drive did not respond within 0.5 seconds of the stop"},
        {Interrupt::whileStopping, "Ctrl-C during the stop",
         "The drive did not respond within 0.5 seconds of the stop"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        rkTestFaultMount drive;
        if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
        rkTestFolder reports;
        const fs::path json = reports.path() / "run.json";
        rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", drive.root() + ",bitrate=32", "--seconds",
                               test.interrupt == Interrupt::whileRunning ? "600" : "3", "--json", json.string()});
        ASSERT_TRUE(process.waitForOutput("Processing...\n")) << process.out();
        ASSERT_TRUE(drive.setMode(Mode::hang));
        if (test.interrupt == Interrupt::whileRunning) {
            ASSERT_TRUE(drive.waitForHeldCalls(1)) << process.out();
            process.signal(SIGINT);
        }
        if (test.interrupt == Interrupt::whileStopping) {
            // A second before the end; then a second into the five the stop gives the stream.
            ASSERT_TRUE(process.waitForOutput("(001 seconds remaining)")) << process.out();
            ASSERT_TRUE(drive.waitForHeldCalls(1)) << process.out();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            ASSERT_FALSE(fs::exists(json)) << "still waiting on the stream";
            process.signal(SIGINT);
        }
        // Stopped part-way, the run proves nothing, whatever its drives' verdicts so far; a Ctrl-C
        // once the timed phase has run its length only cuts the wait for the streams.
        const bool stoppedPartWay = test.interrupt == Interrupt::whileRunning;
        EXPECT_EQ(process.wait(), stoppedPartWay ? 5 : 1) << process.out() << process.err();
        const auto report = nlohmann::json::parse(std::ifstream(json));
        EXPECT_EQ(report["result"], "Insufficient throughput detected for one or more drives");
        EXPECT_EQ(report["outcome"], stoppedPartWay ? "aborted" : "complete");
        EXPECT_EQ(report["drives"][0]["write"]["verdict"], "Problem");
        EXPECT_EQ(report["drives"][0]["write"]["reason"], std::string(test.reason)) << report.dump(2);
        EXPECT_NE(process.out().find(std::string("Problem (") + test.reason + ")"), std::string::npos) << process.out();
    }
}

TEST(rkCliStalledDrive, CtrlCEndsAReportWriteThatHangs)
{
    rkTestFaultMount reports;
    if (!reports.available()) GTEST_SKIP() << reports.unavailableReason();
    rkTestFolder drive;
    const std::string json = (reports.path() / "run.json").string();
    rkTestProcess process(
        {KORVEL_STT_BINARY, "throughput", "--drive", drive.root() + ",bitrate=32", "--seconds", "1", "--json", json});
    // The target was checked before validation began; from now on it hangs.
    ASSERT_TRUE(process.waitForOutput("Validating selected drives")) << process.out();
    ASSERT_TRUE(reports.setMode(Mode::hang));
    ASSERT_TRUE(reports.waitForHeldCalls(1, std::chrono::seconds(60))) << process.out();
    process.signal(SIGINT);
    EXPECT_EQ(process.wait(), 4) << process.out() << process.err();
    EXPECT_NE(process.err().find("unable to write the report to " + json + ": interrupted"), std::string::npos)
        << process.err();
    EXPECT_NE(process.out().find("Throughput OK"), std::string::npos) << "the test itself ran to its end";
}

TEST(rkCliStalledDrive, ACopyWhoseDataStopsMovingEndsAsFailed)
{
    rkTestFaultMount source;
    if (!source.available()) GTEST_SKIP() << source.unavailableReason();
    rkTestFolder destination;
    rkTestProcess process({KORVEL_STT_BINARY, "copy", "--source", source.root(), "--destination", destination.root(),
                           "--size-mb", "1024"});
    ASSERT_TRUE(process.waitForOutput("Creating source file")) << process.out();
    ASSERT_TRUE(source.setMode(Mode::hang));
    EXPECT_EQ(process.wait(), 1) << process.out() << process.err();
    EXPECT_NE(process.out().find("Unable to copy the file: a drive does not answer (no data moved for 30 s)"),
              std::string::npos)
        << process.out();
}

// The arguments are checked against the drives too (each root opened and resolved): a drive that
// hangs then is one line and exit 2, and Ctrl-C ends the wait.
TEST(rkCliStalledDrive, ADriveThatHangsWhenTheArgumentsAreCheckedIsOneLine)
{
    rkTestFaultMount drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    ASSERT_TRUE(drive.setMode(Mode::hang));
    {
        rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", drive.root(), "--seconds", "1"});
        EXPECT_EQ(process.wait(), 2) << process.out() << process.err();
        EXPECT_NE(process.err().find("korvel-stt: a drive does not answer"), std::string::npos) << process.err();
        EXPECT_TRUE(process.out().empty()) << process.out();
    }
    rkTestFolder destination;
    rkTestProcess process({KORVEL_STT_BINARY, "copy", "--source", drive.root(), "--destination", destination.root()});
    ASSERT_TRUE(drive.waitForHeldCalls(1));
    process.signal(SIGINT);
    EXPECT_EQ(process.wait(), 130) << process.out() << process.err();
    EXPECT_TRUE(fs::is_empty(destination.path()));
}

// A network share that stopped answering is listed as such; the list goes on past it, and Ctrl-C
// ends the wait.
TEST(rkCliStalledDrive, TheDriveListGoesOnPastAShareThatHangs)
{
    rkTestFaultMount share("sshfs");
    if (!share.available()) GTEST_SKIP() << share.unavailableReason();
    ASSERT_TRUE(share.setMode(Mode::hang));
    {
        rkTestProcess process({KORVEL_STT_BINARY, "drives"});
        EXPECT_EQ(process.wait(), 0) << process.out() << process.err();
        EXPECT_NE(process.out().find(share.root() + "\tremote\tdoes not answer\n"), std::string::npos) << process.out();
        EXPECT_TRUE(std::regex_search(process.out(), std::regex(R"(\t\d+\.\d{3} MB\t[^\n]+\n)")))
            << "the other drives are listed: " << process.out();
    }
    rkTestProcess process({KORVEL_STT_BINARY, "drives"});
    ASSERT_TRUE(share.waitForHeldCalls(1));
    process.signal(SIGINT);
    EXPECT_EQ(process.wait(), 130) << process.out() << process.err();
}

// A drive that stops answering while it is filled with placeholders ends validation naming the
// drive and the step, or ends on Ctrl-C, instead of holding the tool until it answers; its
// placeholders are left for the next validation rather than waited on a second time.
TEST(rkCliStalledDrive, AFillThatStopsMovingEndsValidationAndCtrlCEndsItAtOnce)
{
    for (const bool interrupt : {false, true}) {
        SCOPED_TRACE(interrupt ? "Ctrl-C" : "stall");
        rkTestFaultMount drive;
        if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
        rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", drive.root() + ",bitrate=32", "--seconds",
                               "1", "--fill", "99", "--fill-write"});
        ASSERT_TRUE(process.waitForOutput("Filling drive " + drive.root())) << process.out() << process.err();
        ASSERT_TRUE(drive.setMode(Mode::hang));
        ASSERT_TRUE(drive.waitForHeldCalls(1, std::chrono::seconds(60))) << process.out();
        if (interrupt) process.signal(SIGINT);
        EXPECT_EQ(process.wait(), interrupt ? 130 : 3) << process.out() << process.err();
        // Held now: the fill's one call, and the calls that close what the process had open on
        // the drive when it ended. The removal of the placeholders would add a call of its own.
        std::vector<std::string> working;
        for (const std::string& operation : drive.heldOperations())
            if (operation != "flush" && operation != "release" && operation != "releasedir")
                working.push_back(operation);
        EXPECT_EQ(working.size(), 1u) << testing::PrintToString(working)
                                      << ": a drive found hanging is not waited on again to remove its placeholders";
        EXPECT_EQ(process.out().find("Processing...\n"), std::string::npos) << process.out();
        if (interrupt) {
            EXPECT_NE(process.out().find("Processing Aborted"), std::string::npos) << process.out();
            EXPECT_EQ(process.out().find("does not answer"), std::string::npos) << "Ctrl-C came before the stall time";
        } else {
            EXPECT_NE(process.out().find("Error. The drive does not answer: " + drive.root() +
                                         " (filling the drive to 99 %; no progress for 5 s)"),
                      std::string::npos)
                << process.out();
        }
    }
}
