/*
 * Runs the program's throughput command as a child process on temporary folders that stand in for
 * drives, then compares its exit code, console text, JSON report and the files it leaves behind.
 * The exit codes expected here are 0 for a passed run, 1 for insufficient throughput and 3 for a
 * failed validation. With "--json -" the report takes stdout and the human text is looked for on
 * stderr; otherwise that text is on stdout. Measured rates differ from machine to machine, so the
 * tests check their form and their agreement with each other, while figures derived from the
 * settings are checked exactly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#if !defined(_WIN32)
#include "support/rkFileSizeLimit.h"
#endif
#include "platform/rkPlatformFolder.h"
#include "platform/rkPlatformPath.h"
#include "support/rkTestFolder.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

TEST(rkCliThroughput, AWriteTestLeavesRecordsOnDiskAndEndsOk)
{
    rkTestFolder drive;
    // A small payload keeps the data written (and read back here) small: the writer is bound by
    // its four system calls per record.
    const rkCliResult result =
        runCli({"throughput", "--drive", drive.path().string() + ",cameras=2,bitrate=32", "--seconds", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const char* line :
         {"Deleting data from previous tests...", "Processing drive: ", "Finishing...", "Processing...",
          "Test Complete", "Processing Complete", "100% complete.", "Throughput OK"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    // The needed rate is 2 * 32 / 8 / 1024 = 0.0078 MB/s, and a tenth on top makes 0.0086, printed
    // as 0.009. The two measured rates can be any number with three decimals. The four dashes at
    // the end are the read columns, which a write test leaves unfilled.
    EXPECT_TRUE(std::regex_search(
        result.out,
        std::regex(R"(\n1\t\S+[/\\]\t0\.009 MB/s\t\d+\.\d{3} MB/s\t\d+\.\d{3} MB/s\tOK\t--\t--\t--\t--\n)")))
        << result.out;
    // In a two-second run this is the line at the halfway point, such as "50% complete. (001
    // seconds remaining)". The closing "100% complete." has no bracketed part and so cannot
    // satisfy the pattern.
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(\n\d+% complete\. \(\d{3} seconds remaining\)\n)")))
        << result.out;

    const std::vector<std::string> files = filesBelow(drive.path());
    // Without a file the loop below would pass without checking anything, and front() would be
    // undefined.
    ASSERT_FALSE(files.empty());
    // The back-references \1 to \4 make the file name repeat the year, month, day and hour of its
    // folders, so a file put in the wrong hour's folder fails to match.
    const std::regex name(
        R"(KorvelRecordingTest/VideoStreams2Write/VC_Cam000_TestW/(\d{4})/(\d\d)/(\d\d)/(\d\d)/\1\2\3\4_\d\d_\d{3,}\.vit)");
    for (const auto& file : files) {
        EXPECT_TRUE(std::regex_match(file, name)) << file;
        // The payload follows from the bitrate: 32 * 1024 / 8 = 4096 bytes a second, spread over
        // 25 records, is 163.84, rounded up to 164. A remainder would mean a record that was cut
        // short.
        EXPECT_EQ(fs::file_size(drive.path() / file) % 173, 0u) << file << ": whole records of 9 + 164 bytes";
    }
    const auto first = readWholeFile(drive.path() / files.front());
    // The header checks below index up to byte 8, so at least one whole record has to be there.
    ASSERT_GE(first.size(), 173u);
    EXPECT_LT(first[0], 60) << "the second of the local time";
    // Multi-byte header fields are little-endian: the low byte comes first, here at offset 1, and
    // the payload length starts the same way at offset 5.
    EXPECT_LT(first[1] | first[2] << 8, 1000) << "its millisecond";
    EXPECT_EQ(first[5] | first[6] << 8 | first[7] << 16 | first[8] << 24, 164) << "the payload length";
}

TEST(rkCliThroughput, AReadTestReadsTheOneMinuteFile)
{
    rkTestFolder drive;
    const rkCliResult result =
        runCli({"throughput", "--drive", drive.path().string() + ",bitrate=2048", "--mode", "read", "--seconds", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Creating dummy data for read test..."), std::string::npos);
    // A read test fills the last four columns and leaves the write columns as dashes. One camera
    // at 2048 kbps needs 2048 / 8 / 1024 = 0.25 MB/s, which with a tenth on top is 0.275.
    EXPECT_TRUE(std::regex_search(
        result.out, std::regex(R"(\n1\t\S+\t--\t--\t--\t--\t0\.275 MB/s\t\d+\.\d{3} MB/s\t\d+\.\d{3} MB/s\tOK\n)")))
        << result.out;
    // Comparing the whole listing also proves that nothing else is left on the drive. The file has
    // a fixed date in 2010, so its path does not depend on the clock.
    EXPECT_EQ(filesBelow(drive.path()),
              std::vector<std::string>{
                  "KorvelRecordingTest/VideoStreams2Read/VC_Cam000_TestR/2010/01/01/00/2010010100_00.vit"});
    // The size is that of 1500 records, 25 a second for 60 seconds. Each has 9 header bytes and
    // 2048 * 1024 / 8 / 25 = 10485.76, rounded up to 10486, payload bytes: 10495 * 1500 =
    // 15742500.
    EXPECT_EQ(fs::file_size(drive.path() /
                            "KorvelRecordingTest/VideoStreams2Read/VC_Cam000_TestR/2010/01/01/00/2010010100_00.vit"),
              15742500u);
}

TEST(rkCliThroughput, TheJsonReportGoesToStdoutWithNumbersAsNumbers)
{
    rkTestFolder first, ignored;
    const rkCliResult result =
        runCli({"throughput", "--drive", first.path().string() + ",cameras=3,bitrate=512", "--drive",
                ignored.path().string() + ",ignore", "--mode", "both", "--seconds", "3", "--json", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("Throughput OK"), std::string::npos) << "the human text moves to stderr";
    // Parsing throws on stray text, so this also shows that stdout holds the report and nothing
    // besides.
    const nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["mode"], "both");
    EXPECT_EQ(report["minutes"], 1);
    EXPECT_EQ(report["seconds"], 3);
    // Validation lists the ignored drive as well, with a need of zero, while the list of tested
    // drives below leaves it out.
    ASSERT_EQ(report["validation"].size(), 2u);
    EXPECT_EQ(report["validation"][1]["drive"], ignored.root());
    EXPECT_EQ(report["validation"][1]["requiredMB"], 0.0);
    EXPECT_TRUE(report["validation"][0]["availableMB"].is_number());
    ASSERT_EQ(report["drives"].size(), 1u) << "ignored drives take no part";
    const auto& drive = report["drives"][0];
    EXPECT_EQ(drive["drive"], first.root());
    EXPECT_EQ(drive["cameras"], 3);
    EXPECT_EQ(drive["bitrateKbps"], 512);
    EXPECT_EQ(drive["ignored"], false);
    // 3 * 512 / 8 / 1024 = 0.1875 MB/s, and a tenth on top gives 0.20625. The JSON carries the
    // unrounded figure, where the text table shows three decimals.
    EXPECT_NEAR(drive["expectedMBps"].get<double>(), 0.20625, 1e-6);
    for (const char* direction : {"write", "read"}) {
        // Indexing a const JSON object with a key it lacks is undefined, so the key's presence is
        // settled first.
        ASSERT_TRUE(drive.contains(direction)) << direction;
        EXPECT_TRUE(drive[direction]["averageMBps"].is_number());
        EXPECT_TRUE(drive[direction]["currentMBps"].is_number());
        EXPECT_EQ(drive[direction]["verdict"], "OK");
        EXPECT_GE(drive[direction]["samples"].size(), 1u);
        EXPECT_EQ(drive[direction]["samples"][0]["second"], 1);
    }
    EXPECT_EQ(report["status"], "Processing Complete");
    EXPECT_EQ(report["progress"], "100% complete.");
    EXPECT_EQ(report["result"], "Throughput OK");
}

#if !defined(_WIN32)  // the file-size limit is POSIX's
TEST(rkCliThroughput, ADriveThatWritesNothingIsInsufficient)
{
    rkTestFolder drive;
    // Declared outside the block so that it outlives the limit, which is to cover the run and not
    // the checks after it.
    rkCliResult result;
    {
        // The program inherits a file-size limit of nothing: its every write fails.
        rkFileSizeLimit limit(0);
        result = runCli({"throughput", "--drive", drive.path().string(), "--seconds", "2"});
    }
    // Code 1, not 3: the drive passes validation, and it is the timed test that finds it too slow.
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("\tProblem\t"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Insufficient throughput detected for one or more drives"), std::string::npos);
}
#endif

TEST(rkCliThroughput, AFailedValidationExitsThreeAndReportsIt)
{
    rkTestFolder drive, reports;
    const fs::path target = reports.path() / "report.json";
    // 9999 cameras at 102400 kbps need terabytes for one minute.
    const rkCliResult result = runCli(
        {"throughput", "--drive", drive.path().string() + ",cameras=9999,bitrate=102400", "--json", target.string()});
    EXPECT_EQ(result.exitCode, 3) << result.out;
    EXPECT_NE(result.out.find("Error. Insufficient storage space on drive: " + drive.root()), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Error. Unable to complete the validation. Please try again."), std::string::npos);
    // Validation comes before any test data, so a refused drive has no write folder.
    EXPECT_FALSE(fs::exists(drive.path() / "KorvelRecordingTest/VideoStreams2Write"));
    const auto bytes = readWholeFile(target);
    const nlohmann::json report = nlohmann::json::parse(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(report["status"], "Processing Aborted");
    ASSERT_EQ(report["validation"].size(), 1u);
    EXPECT_EQ(report["validation"][0]["drive"], drive.root());
    // One camera at 102400 kbps fills 12.5 MB a second, or 750 MB a minute, so 9999 of them need
    // about 7.5 million MB.
    EXPECT_GT(report["validation"][0]["requiredMB"].get<double>(),
              report["validation"][0]["availableMB"].get<double>());
    EXPECT_TRUE(report["drives"].empty());
    // The drive, the step and its figures, from the worker's own report: in the JSON, and as the
    // command line's line before the run's verdict, which names them too.
    char reason[160];
    // The reason is rebuilt from the report's own numbers, so the text and the JSON must agree to
    // three decimals whatever space the machine has free.
    std::snprintf(reason, sizeof reason, "insufficient storage space: %.3f MB available, %.3f MB required",
                  report["validation"][0]["availableMB"].get<double>(),
                  report["validation"][0]["requiredMB"].get<double>());
    const std::string failed = "Error. Unable to complete the validation: " + drive.root() + ": " + reason;
    EXPECT_EQ(report["result"], failed);
    EXPECT_EQ(report["validationFailure"]["drive"], drive.root());
    EXPECT_EQ(report["validationFailure"]["reason"], reason);
    const std::string verdict = "Verdict: Failed: Validation failed on " + drive.root() + ": " + reason;
    // The offset below is unsigned: on a shorter output the subtraction would wrap around and
    // substr would throw. The 2 counts the two newlines.
    ASSERT_GE(result.out.size(), failed.size() + verdict.size() + 2);
    EXPECT_EQ(result.out.substr(result.out.size() - failed.size() - verdict.size() - 2), failed + "\n" + verdict + "\n")
        << result.out;
}

// The n-th progress line comes n seconds after the start of the timed phase (or later, never
// earlier), and the report holds one sample per second, the last one as judged at the stop.
TEST(rkCliThroughput, ProgressLinesAndSamplesFollowTheSecondsOfTheTimedPhase)
{
    rkTestFolder drive;
    constexpr int kSeconds = 4;
    const rkCliResult result = runCli({"throughput", "--drive", drive.path().string() + ",bitrate=32", "--seconds",
                                       std::to_string(kSeconds), "--json", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::regex progress(R"((\d+)% complete\. \((\d{3}) seconds remaining\))");
    int n = 0;
    for (auto it = std::sregex_iterator(result.err.begin(), result.err.end(), progress); it != std::sregex_iterator();
         ++it) {
        ++n;
        // With 4 seconds in all, "003 seconds remaining" means 1 elapsed, which has to go with
        // 25%.
        const int elapsed = kSeconds - std::stoi((*it)[2]);
        // A busy machine may print late, so the elapsed time may run ahead of the line's number
        // but not fall behind it.
        EXPECT_GE(elapsed, n) << "progress line " << n << ": " << it->str();
        EXPECT_EQ(std::stoi((*it)[1]), elapsed * 100 / kSeconds) << it->str();
    }
    EXPECT_EQ(n, kSeconds - 1) << "one line a second, the last second ending the test\n" << result.err;

    const nlohmann::json report = nlohmann::json::parse(result.out);
    const auto& write = report["drives"][0]["write"];
    ASSERT_EQ(write["samples"].size(), static_cast<std::size_t>(kSeconds)) << write;
    for (int i = 0; i < kSeconds; ++i) EXPECT_EQ(write["samples"][i]["second"], i + 1);
    // The final figures are those of the last sample, not a separate later measurement.
    EXPECT_EQ(write["samples"].back()["averageMBps"], write["averageMBps"]);
    EXPECT_EQ(write["samples"].back()["currentMBps"], write["currentMBps"]);
    EXPECT_TRUE(write["sustainedMBps"].is_number());
    EXPECT_FALSE(write.contains("reason")) << "a reason only where a direction failed";
    EXPECT_NE(result.err.find("Write on " + drive.root() + ": OK; need "), std::string::npos) << result.err;
}

// Paths are UTF-8 from the arguments to the files and the report, on Windows through the
// program's UTF-8 code page. The folder is made and looked at through the platform layer, which
// speaks UTF-8 on every system (the C++ library's own path conversions on Windows do not).
TEST(rkCliThroughput, ADriveNamedBeyondAsciiIsTestedUnderItsOwnName)
{
    rkTestFolder parent;
    const std::string name = "drv\xc3\xa9-\xd0\xba\xd0\xb0\xd0\xbc\xd0\xb5\xd1\x80\xd0\xb0";  // "drvé-камера"
    rkPlatformFolder top, drive, data;
    ASSERT_TRUE(top.openPath(parent.path().string()));
    ASSERT_TRUE(drive.openChild(top, name, true));
    // The program reports a drive in its root form, so the expected name goes through the same
    // conversion.
    const std::string root = rkPlatformPath::asDriveRoot(parent.root() + name);

    const rkCliResult result = runCli({"throughput", "--drive", parent.root() + name, "--seconds", "1", "--json", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json report = nlohmann::json::parse(result.out);
    ASSERT_EQ(report["drives"].size(), 1u);
    EXPECT_EQ(report["drives"][0]["drive"], root);
    EXPECT_NE(result.err.find("Processing drive: " + root + "\n"), std::string::npos) << result.err;
    EXPECT_TRUE(data.openChild(drive, "KorvelRecordingTest", false)) << "the records lie in the folder of that name";
    // Listing the parent would reveal a second folder, had the program garbled the name and
    // created that one instead.
    std::vector<rkPlatformFolder::Entry> entries;
    ASSERT_TRUE(top.list(entries));
    ASSERT_EQ(entries.size(), 1u) << "and nowhere else";
    EXPECT_EQ(entries[0].name, name);
}
