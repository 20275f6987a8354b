#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "support/rkTestFolder.h"
#include "support/rkTestFrozenDrive.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

// Ctrl-C, kill, and the hang-up of a closed SSH session all stop a test the same way.
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

nlohmann::json readReport(const fs::path& path)
{
    const auto bytes = readWholeFile(path);
    return nlohmann::json::parse(std::string(bytes.begin(), bytes.end()));
}

std::string lastLine(const std::string& text)
{
    const std::size_t end = text.size() - (text.empty() || text.back() != '\n' ? 0 : 1);
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

std::size_t count(const std::string& text, const std::regex& pattern)
{
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// The program proper, the only child of the relay that a test started.
pid_t programOf(const rkTestProcess& relay)
{
    const std::string id = std::to_string(relay.id());
    std::ifstream children("/proc/" + id + "/task/" + id + "/children");
    pid_t program = 0;
    children >> program;
    return program;
}

// Gone, or a zombie left for whoever adopted it to reap.
bool ended(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto name = line.rfind(')');
    return name != std::string::npos && line.compare(name, 4, ") Z ") == 0;
}

}  // namespace

// The averages so far are shown and reported as "Stop Test" shows them, but a test stopped part-way
// proves nothing: exit code 5 whatever they say, a last line that says so, and a report whose
// outcome is "aborted" with the seconds that ran.
TEST(rkCliSignals, EachStopSignalEndsTheTimedPhaseLikeStopTestWithItsReport)
{
    for (const int number : kStopSignals) {
        SCOPED_TRACE(::sigabbrev_np(number));
        rkTestFolder drive, reports;
        const fs::path target = reports.path() / "report.json";
        rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", drive.path().string() + ",bitrate=32",
                               "--seconds", "600", "--json", target.string()});
        ASSERT_TRUE(process.waitForOutput("seconds remaining)")) << process.out() << process.err();
        process.signal(number);
        process.signal(number);  // a second one while stopping changes nothing
        EXPECT_EQ(process.wait(), 5) << process.out() << process.err();
        EXPECT_NE(process.out().find("Processing Aborted"), std::string::npos) << process.out();
        EXPECT_EQ(process.out().find("Test Complete"), std::string::npos);
        EXPECT_NE(process.out().find("Throughput OK"), std::string::npos);

        const nlohmann::json report = readReport(target);
        EXPECT_EQ(report["status"], "Processing Aborted");
        EXPECT_EQ(report["result"], "Throughput OK");
        EXPECT_EQ(report["outcome"], "aborted");
        EXPECT_EQ(report["seconds"], 600);
        ASSERT_EQ(report["drives"].size(), 1u);
        const auto& samples = report["drives"][0]["write"]["samples"];
        // A tick prints the drive's row; the stop repeats the last progress line, not the row.
        const std::size_t ticks = count(process.out(), std::regex(R"(\n1\t[^\n]*\n)"));
        EXPECT_EQ(samples.size(), ticks + 1) << "one per tick and one at the stop";
        for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i]["second"], i + 1);
        // The stop came in the second after the last tick, or as the next one was due.
        const std::uint32_t secondsRun = report["secondsRun"].get<std::uint32_t>();
        EXPECT_GE(secondsRun, ticks);
        EXPECT_LE(secondsRun, ticks + 1);
        const std::string stopped = "Stopped after " + std::to_string(secondsRun) + " of 600 seconds: not proven";
        EXPECT_NE(process.out().find("\n" + stopped + "\n"), std::string::npos) << process.out();
        EXPECT_EQ(lastLine(process.out()), "Verdict: Not proven: " + stopped);
    }
}

TEST(rkCliSignals, EachStopSignalEndsARecordingCheckAsNotProven)
{
    for (const int number : kStopSignals) {
        SCOPED_TRACE(::sigabbrev_np(number));
        rkTestFolder drive, reports;
        const fs::path json = reports.path() / "report.json";
        const fs::path metrics = reports.path() / "run.prom";
        rkTestProcess process({KORVEL_STT_BINARY, "record", "--drive", drive.path().string() + ",bitrate=32",
                               "--seconds", "600", "--json", json.string(), "--prometheus", metrics.string()});
        ASSERT_TRUE(process.waitForOutput("seconds remaining)")) << process.out() << process.err();
        process.signal(number);
        EXPECT_EQ(process.wait(), 5) << process.out() << process.err();
        EXPECT_NE(process.out().find("Recording on " + drive.root() + ": OK ("), std::string::npos)
            << "the figures so far keep their verdict: " << process.out();

        const nlohmann::json report = readReport(json);
        EXPECT_EQ(report["outcome"], "aborted");
        const std::uint32_t secondsRun = report["secondsRun"].get<std::uint32_t>();
        EXPECT_LT(secondsRun, 600u);
        const std::string stopped = "Stopped after " + std::to_string(secondsRun) + " of 600 seconds: not proven";
        EXPECT_NE(process.out().find("\n" + stopped + "\n"), std::string::npos) << process.out();
        EXPECT_EQ(lastLine(process.out()), "Verdict: Not proven: " + stopped);
        const auto bytes = readWholeFile(metrics);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_TRUE(std::regex_search(text, std::regex(R"(\nkorvel_stt_run_ok\{[^}]*test="record"\} 0\.000000\n)")))
            << text;
    }
}

TEST(rkCliSignals, EachStopSignalAbortsTheValidationWithExit130AndItsReport)
{
    for (const int number : kStopSignals) {
        SCOPED_TRACE(::sigabbrev_np(number));
        rkTestFolder drive, reports;
        const fs::path target = reports.path() / "report.json";
        // A read test: after the space check the validation writes a minute of 64 Mbit/s data
        // (about 528 MB) before it can finish, so the signal lands inside it.
        rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", drive.path().string() + ",bitrate=65536",
                               "--mode", "read", "--seconds", "2", "--json", target.string()});
        // The space check is reported; writing the read test's data follows.
        ASSERT_TRUE(process.waitForOutput("Available Space=")) << process.out() << process.err();
        process.signal(number);
        EXPECT_EQ(process.wait(), 130) << process.out();
        EXPECT_EQ(process.out().find("Processing...\n"), std::string::npos) << "the timed test never starts";
        EXPECT_NE(process.out().find("Processing Aborted"), std::string::npos) << process.out();

        const nlohmann::json report = readReport(target);
        EXPECT_EQ(report["status"], "Processing Aborted");
        ASSERT_EQ(report["validation"].size(), 1u) << "the validation entries so far";
        EXPECT_EQ(report["validation"][0]["drive"], drive.root());
        EXPECT_TRUE(report["drives"].empty());
    }
}

// A stop at any step before the timed phase ends the test there: "Processing Aborted", exit code
// 130 and a report of an aborted test, never a timed phase begun after the stop nor a verdict.
// The health step is held by a smartctl of the test's own that does not answer, so the stop lands
// after the validation has said "Finishing...".
TEST(rkCliSignals, AStopAtAnyStepBeforeTheTimedPhaseAbortsWithoutAVerdict)
{
    // Room for the 2048 MB reserve the space check keeps; a block device, so that its health is
    // asked of smartctl.
    rkTestFrozenDrive drive(3072);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    rkTestFolder tools;
    const fs::path asked = tools.path() / "smartctl-asked";
    writeWholeFile(tools.path() / "smartctl", "#!/bin/sh\n: > '" + asked.string() + "'\nexec sleep 15\n");
    fs::permissions(tools.path() / "smartctl", fs::perms::owner_all);
    const std::string path = "PATH=" + tools.path().string() + ":" + std::getenv("PATH");
    const std::string startAt = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() +
        600);
    const struct {
        const char* step;
        const char* command;
        int signal;
        std::vector<std::string> options;
        // Reached once stdout holds this, or (when empty) once smartctl was asked.
        std::string reached;
    } cases[] = {
        {"writing the read test's data",
         "throughput",
         SIGINT,
         {"--mode", "read", "--drive", drive.root() + ",bitrate=65536"},
         "Available Space="},
        {"the drives' health", "throughput", SIGTERM, {"--drive", drive.root() + ",bitrate=32"}, ""},
        {"the drives' health", "record", SIGHUP, {"--drive", drive.root() + ",bitrate=32"}, ""},
        {"the wait for --start-at",
         "throughput",
         SIGHUP,
         {"--drive", drive.root() + ",bitrate=32", "--start-at", startAt},
         "Waiting for the start at "},
        {"the wait for --start-at",
         "record",
         SIGINT,
         {"--drive", drive.root() + ",bitrate=32", "--start-at", startAt},
         "Waiting for the start at "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + ", " + c.step + ", " + ::sigabbrev_np(c.signal));
        rkTestFolder reports;
        const fs::path target = reports.path() / "report.json";
        fs::remove(asked);
        std::vector<std::string> arguments{KORVEL_STT_BINARY, c.command, "--seconds", "5", "--json", target.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // Only where the health step is to hold: elsewhere no smartctl keeps the test waiting.
        if (c.reached.empty()) arguments.insert(arguments.begin(), {"/usr/bin/env", path});
        rkTestProcess process(arguments);
        if (c.reached.empty())
            ASSERT_TRUE(waitUntil([&] { return fs::exists(asked); })) << process.out() << process.err();
        else
            ASSERT_TRUE(process.waitForOutput(c.reached)) << process.out() << process.err();
        const pid_t program = programOf(process);
        process.signal(c.signal);
        EXPECT_EQ(process.wait(), 130) << process.out() << process.err();
        // The program may outlive its relay while a write it gave up on is still in the kernel, and
        // holds the drive until then: the next case needs the drive free.
        if (program > 0) {
            EXPECT_TRUE(waitUntil([&] { return ended(program); })) << "the program still runs";
        }
        EXPECT_NE(process.out().find("\nProcessing Aborted\n"), std::string::npos) << process.out();
        EXPECT_EQ(lastLine(process.out()), "Verdict: Not proven: Stopped before the timed phase: not proven")
            << process.out();
        EXPECT_EQ(process.out().find("Processing...\n"), std::string::npos) << "no timed phase: " << process.out();
        for (const char* verdict : {"Throughput OK", "Insufficient throughput", "Recording OK", "Recording problem",
                                    ": OK (", ": Problem (", "Stopped after"})
            EXPECT_EQ(process.out().find(verdict), std::string::npos) << verdict << " in " << process.out();

        const nlohmann::json report = readReport(target);
        EXPECT_EQ(report["status"], "Processing Aborted");
        EXPECT_EQ(report["outcome"], "aborted");
        EXPECT_EQ(report["secondsRun"], 0);
        EXPECT_EQ(report["result"], "");
        EXPECT_TRUE(report["drives"].empty());
    }
}

TEST(rkCliSignals, EachStopSignalAbortsACopyWithExit130)
{
    for (const int number : kStopSignals) {
        SCOPED_TRACE(::sigabbrev_np(number));
        rkTestFolder source, destination;
        // Large enough that the signal lands while the source file is still being written: the
        // command line runs the copy without the dialog's pauses.
        rkTestProcess process({KORVEL_STT_BINARY, "copy", "--source", source.path().string(), "--destination",
                               destination.path().string(), "--size-mb", "4000"});
        ASSERT_TRUE(process.waitForOutput("Checking source Drive")) << process.out() << process.err();
        process.signal(number);
        EXPECT_EQ(process.wait(), 130) << process.out();
        EXPECT_NE(process.out().find("Processing Aborted"), std::string::npos) << process.out();
        EXPECT_FALSE(fs::exists(destination.path() / "KorvelRecordingTest/destFile.vft"));
    }
}

// `korvel-stt ... | head -1`: the pipe closes after the first line; the test still runs to its
// end and writes its report, and the exit code is the verdict's.
TEST(rkCliSignals, AClosedOutputEndsThePrintingButNotTheTestOrItsReport)
{
    rkTestFolder drive, reports;
    const fs::path target = reports.path() / "report.json";
    rkTestProcess process({"/bin/bash", "-c", "\"$0\" \"$@\" | head -n 1; exit \"${PIPESTATUS[0]}\"", KORVEL_STT_BINARY,
                           "throughput", "--drive", drive.path().string() + ",bitrate=32", "--seconds", "2", "--json",
                           target.string()});
    EXPECT_EQ(process.wait(), 0) << process.out() << process.err();
    EXPECT_EQ(process.out(), "Validating selected drives for the test. Please wait...\n");
    EXPECT_EQ(process.err(), "");
    const nlohmann::json report = readReport(target);
    EXPECT_EQ(report["status"], "Processing Complete");
    EXPECT_EQ(report["result"], "Throughput OK");
    EXPECT_EQ(report["drives"].size(), 1u);
}

// Started with its standard streams closed, as by some service managers: the exit code is the
// program's and comes only once the program has finished, its report written.
TEST(rkCliSignals, ClosedStandardStreamsLeaveTheExitCodeToTheProgram)
{
    rkTestFolder drive, reports;
    const fs::path target = reports.path() / "report.json";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{"throughput", "--drive", drive.path().string() + ",bitrate=32", "--seconds", "2", "--json", target.string()},
         0},
        {{"--help"}, 0},
        {{"throughput", "--drive", drive.path().string(), "--seconds", "nine"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments.back() : ""));
        std::vector<std::string> arguments{"/bin/bash", "-c", "\"$0\" \"$@\" <&- >&- 2>&-", KORVEL_STT_BINARY};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        rkTestProcess process(arguments);
        EXPECT_EQ(process.wait(), c.exitCode) << process.out() << process.err();
    }
    const nlohmann::json report = readReport(target);
    EXPECT_EQ(report["status"], "Processing Complete");
    EXPECT_EQ(report["result"], "Throughput OK");
    EXPECT_EQ(report["drives"].size(), 1u);
}

// The relay killed outright (kill -9) leaves nobody to pass a stop on: the program stops as on
// kill, writes its report and releases the drive, so that the next test on it is not refused.
TEST(rkCliSignals, AKilledRelayStopsTheProgramWithItsReport)
{
    rkTestFolder drive, reports;
    const fs::path target = reports.path() / "report.json";
    rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", drive.path().string() + ",bitrate=32",
                           "--seconds", "600", "--json", target.string()});
    ASSERT_TRUE(process.waitForOutput("seconds remaining)")) << process.out() << process.err();
    const pid_t program = programOf(process);
    ASSERT_GT(program, 0) << "the relay's child";
    process.signal(SIGKILL);
    // Ends within a few seconds, not after the ten minutes asked for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended(program) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool programEnded = ended(program);
    if (!programEnded) ::kill(program, SIGKILL);
    EXPECT_EQ(process.wait(), 128 + SIGKILL);
    ASSERT_TRUE(programEnded) << "the program runs on alone";
    EXPECT_NE(process.out().find("Processing Aborted"), std::string::npos) << process.out();
    EXPECT_EQ(readReport(target)["status"], "Processing Aborted");

    const rkCliResult again =
        runCli({"throughput", "--drive", drive.path().string() + ",bitrate=32", "--seconds", "1"});
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(again.out.find("in use"), std::string::npos) << again.out;
}
