#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "support/rkTestFolder.h"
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

std::size_t count(const std::string& text, const std::regex& pattern)
{
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

}  // namespace

TEST(rkCliSignals, EachStopSignalEndsTheTimedPhaseLikeStopTestWithItsReport)
{
    for (const int number : kStopSignals) {
        SCOPED_TRACE(::strsignal(number));
        rkTestFolder drive, reports;
        const fs::path target = reports.path() / "report.json";
        rkTestProcess process({KORVEL_STT_BINARY, "throughput", "--drive", drive.path().string() + ",bitrate=32",
                               "--seconds", "600", "--json", target.string()});
        ASSERT_TRUE(process.waitForOutput("seconds remaining)")) << process.out() << process.err();
        process.signal(number);
        process.signal(number);  // a second one while stopping changes nothing
        EXPECT_EQ(process.wait(), 0) << process.out() << process.err();
        EXPECT_NE(process.out().find("Processing Aborted"), std::string::npos) << process.out();
        EXPECT_EQ(process.out().find("Test Complete"), std::string::npos);
        EXPECT_NE(process.out().find("Throughput OK"), std::string::npos);

        const nlohmann::json report = readReport(target);
        EXPECT_EQ(report["status"], "Processing Aborted");
        EXPECT_EQ(report["result"], "Throughput OK");
        ASSERT_EQ(report["drives"].size(), 1u);
        const auto& samples = report["drives"][0]["write"]["samples"];
        // A tick prints the drive's row; the stop repeats the last progress line, not the row.
        const std::size_t ticks = count(process.out(), std::regex(R"(\n1\t[^\n]*\n)"));
        EXPECT_EQ(samples.size(), ticks + 1) << "one per tick and one at the stop";
        for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i]["second"], i + 1);
    }
}

TEST(rkCliSignals, EachStopSignalAbortsTheValidationWithExit130AndItsReport)
{
    for (const int number : kStopSignals) {
        SCOPED_TRACE(::strsignal(number));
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

TEST(rkCliSignals, EachStopSignalAbortsACopyWithExit130)
{
    for (const int number : kStopSignals) {
        SCOPED_TRACE(::strsignal(number));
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
