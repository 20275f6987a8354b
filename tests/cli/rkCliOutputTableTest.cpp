/*
 * Compares what the program prints, for real runs on small mounted drives and for refused command
 * lines, with expected lines built from shared blocks. toSpaceCheck begins each validation,
 * writeValidation, readValidation and tooSmall continue it, and throughputEnd closes the test part
 * of a throughput run. expectRun then starts the program and compares the exit code and both
 * streams line by line. The figures for passing runs are tied to a 3 GB mount, so a change of its
 * size changes the expected text too.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

// What a script reads from the command line, line by line, for runs whose outcome does not depend
// on the machine: usage errors, drives with too little room, a fill, a start time and passing
// tests. Only the measured figures are matched by pattern; every other line, the streams they go
// to and the exit code are held to the letter.

namespace {

// A line of the expected text: exact, or, starting with "~", a pattern the whole line matches.
using Lines = std::vector<std::string>;

// A last line without its newline gets a note added, so "a\nb" gives "a" and "b (no newline at the
// end)" and cannot match the expected text. Empty text gives no lines, which is how an unused
// stream is expected as {}.
Lines split(const std::string& text)
{
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + " (no newline at the end)");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void expectLines(const std::string& text, const Lines& expected, const char* stream)
{
    const Lines got = split(text);
    // Guards the indexing below, and shows the whole stream when the count is wrong. ASSERT leaves
    // only this function, so expectRun still goes on to check stderr after a mismatch on stdout.
    ASSERT_EQ(got.size(), expected.size()) << stream << ":\n" << text;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!expected[i].empty() && expected[i][0] == '~')
            EXPECT_TRUE(std::regex_match(got[i], std::regex(expected[i].substr(1))))
                << stream << " line " << i + 1 << ": " << got[i] << "\nexpected the pattern " << expected[i];
        else
            EXPECT_EQ(got[i], expected[i]) << stream << " line " << i + 1;
    }
}

void expectRun(const std::vector<std::string>& arguments, int exitCode, const Lines& out, const Lines& err)
{
    std::string shown;
    for (const auto& argument : arguments) shown += " " + argument;
    SCOPED_TRACE("korvel-stt" + shown);
    const rkCliResult result = runCli(arguments);
    EXPECT_EQ(result.exitCode, exitCode) << result.out << result.err;
    expectLines(result.out, out, "stdout");
    expectLines(result.err, err, "stderr");
}

// The text as a pattern that matches it alone.
std::string pattern(const std::string& text)
{
    // $& stands for the matched character, so each special one gets a backslash before it: a.b
    // becomes a\.b. Without it a dot in a mount path would match any character.
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

Lines concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Up to the space check's figures.
Lines toSpaceCheck(const std::string& root)
{
    return {"Validating selected drives for the test. Please wait...",
            "Deleting data from previous tests...",
            "Processing drive: " + root,
            "Deleting data from previous tests",
            "Processing completed",
            "Checking available storage space (Including 2GB buffer space)...",
            "Processing drive: " + root};
}

Lines writeValidation(const std::string& root)
{
    // 3072.000 is the size of the empty 3 GB mount in MB, so a run must not count data left by an
    // earlier one. 2056.250 is the 2048 MB buffer plus 8.250 MB.
    return concat({toSpaceCheck(root),
                   {"Available Space=3072.000MB, Required Space=2056.250MB", "Validating selected drives for the test.",
                    "Checking available storage space (Including 2GB buffer space)", "Processing completed",
                    "Creating dummy data for read test", "Processing completed", "Finishing..."}});
}

Lines readValidation(const std::string& root)
{
    // A read test announces its dummy data per drive before the final validation, so the order
    // differs from writeValidation and cannot share its tail.
    return concat({toSpaceCheck(root),
                   {"Available Space=3072.000MB, Required Space=2056.250MB",
                    "Checking available storage space (Including 2GB buffer space)", "Processing completed",
                    "Creating dummy data for read test...", "Processing drive: " + root,
                    "Validating selected drives for the test.", "Creating dummy data for read test",
                    "Processing completed", "Finishing..."}});
}

// availableMB is the text as printed, with its three decimals, since it is pasted into three
// lines.
Lines tooSmall(const std::string& root, const char* availableMB)
{
    return concat({toSpaceCheck(root),
                   {"Error. Insufficient storage space on drive: " + root,
                    std::string("Available Space=") + availableMB + "MB, Required Space=2056.250MB",
                    "Error. Unable to complete the validation. Please try again.",
                    "Error. Unable to complete the validation: " + root +
                        ": insufficient storage space: " + availableMB + " MB available, 2056.250 MB required",
                    "Verdict: Failed: Validation failed on " + root + ": insufficient storage space: " + availableMB +
                        " MB available, 2056.250 MB required"}});
}

const char* const kThroughputHeadings =
    "Sr No\tDrive\tExpected Write\tCurrent Write\tAverage Write\tWrite Result\tExpected Read\tCurrent Read\tAverage "
    "Read\tRead Result";

// kind is Write or Read and goes into the pattern as it is; the root is passed through pattern
// first. The average and sustained speeds may be any number with three decimals, while the needed
// 0.138 MB/s is fixed.
Lines throughputEnd(const std::string& root, const char* kind)
{
    return {"Processing...",
            kThroughputHeadings,
            "Test Complete",
            "Processing Complete",
            "100% complete.",
            "Throughput OK",
            "~" + std::string(kind) + " on " + pattern(root) +
                ": OK; need 0\\.138 MB/s, average [0-9]+\\.[0-9]{3} MB/s, sustained [0-9]+\\.[0-9]{3} MB/s"};
}

// The closing line of every run that passed.
const Lines passed = {"Verdict: OK"};

}  // namespace

TEST(rkCliOutputTable, UsageErrorsPrintOneLineOnStderrAndNothingElse)
{
    // Cases about other options use / as the drive, which exists, so the drive is not what gets
    // refused. Start times are seconds since the epoch, so 1000 is long past.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{}, "korvel-stt: A subcommand is required"},
        {{"throughput"}, "korvel-stt: --drive is required"},
        {{"throughput", "--drive", "/", "--minutes", "7"},
         "korvel-stt: --minutes: 7 is not one of 1, 2, 5, 10, 30 or 60"},
        {{"throughput", "--drive", "/nonexistent/drive", "--seconds", "1"},
         "korvel-stt: --drive /nonexistent/drive: no such folder: /nonexistent/drive"},
        {{"record", "--drive", "/nonexistent/drive", "--seconds", "1"},
         "korvel-stt: --drive /nonexistent/drive: no such folder: /nonexistent/drive"},
        {{"throughput", "--drive", "/", "--seconds", "1", "--start-at", "1000"},
         "korvel-stt: --start-at: 1000 has already passed"},
        {{"throughput", "--drive", "/", "--seconds", "1", "--run-id", "run 7"},
         "korvel-stt: --run-id: \"run 7\": 1 to 64 letters, digits, '.', '_', ':' or '-'"},
        {{"record", "--drive", "/", "--seconds", "1", "--run-id", ""},
         "korvel-stt: --run-id: \"\": 1 to 64 letters, digits, '.', '_', ':' or '-'"},
    };
    for (const auto& c : cases) expectRun(c.arguments, 2, {}, {c.error});
}

TEST(rkCliOutputTable, ADriveWithTooLittleRoomFailsValidationWithItsFigures)
{
    rkTestMount full("size=4m");
    if (!full.available()) GTEST_SKIP() << "needs root to mount a file system";
    // Every block taken: nothing is free.
    std::FILE* blob = std::fopen((full.root() + "blob").c_str(), "wb");
    ASSERT_NE(blob, nullptr);
    const std::string block(4096, 'x');
    // Flushing after each block matters: fwrite alone may only fill the stdio buffer and report
    // success on a full drive. The loop ends at the first write or flush that fails, and the file
    // stays, so the free space is 0.000 MB.
    while (std::fwrite(block.data(), 1, block.size(), blob) == block.size() && std::fflush(blob) == 0) {
    }
    std::fclose(blob);
    rkTestMount small("size=100m");
    ASSERT_TRUE(small.available());
    // stderr is expected empty: a failed validation is a result of the test, with exit code 3, and
    // is printed on stdout.
    expectRun({"throughput", "--drive", full.root(), "--seconds", "1"}, 3, tooSmall(full.root(), "0.000"), {});
    expectRun({"throughput", "--drive", small.root(), "--seconds", "1"}, 3, tooSmall(small.root(), "100.000"), {});
    expectRun({"record", "--drive", small.root(), "--seconds", "1"}, 3, tooSmall(small.root(), "100.000"), {});
}

TEST(rkCliOutputTable, PassingTestsPrintTheirStepsInOrder)
{
    // One mount serves the runs below, which depend on each starting with the drive's space free
    // again: the expected figure is 3072.000 MB each time, also after the fills.
    rkTestMount drive("size=3g");
    if (!drive.available()) GTEST_SKIP() << "needs root to mount a file system";
    const std::string root = drive.root();
    const Lines health = {"Health of " + root + ": no health data"};
    expectRun({"throughput", "--drive", root, "--seconds", "1"}, 0,
              concat({writeValidation(root), health, throughputEnd(root, "Write"), passed}), {});
    expectRun({"throughput", "--drive", root, "--seconds", "1", "--mode", "read"}, 0,
              concat({readValidation(root), health, throughputEnd(root, "Read"), passed}), {});
    expectRun({"record", "--drive", root, "--seconds", "1"}, 0,
              concat({writeValidation(root),
                      health,
                      {"Processing...", "Sr No\tDrive\tFrames Due\tWritten\tDropped\tLate\tMax Lateness\tResult",
                       "Test Complete", "Processing Complete", "100% complete.", "Recording OK",
                       "~Recording on " + pattern(root) +
                           ": OK \\(25 of 25 frames written, 0 dropped; lateness p99 [0-9]+\\.[0-9]{3} ms, max "
                           "[0-9]+\\.[0-9]{3} ms\\)"},
                      passed}),
              {});
    // 30 % of 3072 MB is 921.6, shown as 921. For the 50 % run below, 1536 MB would be needed, but
    // the required 2056.250 MB must stay free, which leaves 1015.750 MB: shown as 1015, or 33 % of
    // 3072. The exit code is then 1 although the throughput is OK.
    expectRun({"throughput", "--drive", root, "--seconds", "1", "--fill", "30"}, 0,
              concat({writeValidation(root),
                      {"Filling drive " + root + " to 30 % with placeholders...",
                       "Drive " + root + " is 30 % full (921 MB of placeholders)"},
                      health,
                      throughputEnd(root, "Write"),
                      {"Tested with the drive 30 % full: " + root},
                      passed}),
              {});
    // The fill leaves the test's data and the reserve free: half of 3 GB is more than that leaves,
    // and a drive tested less full than asked proves less than asked.
    expectRun({"throughput", "--drive", root, "--seconds", "1", "--fill", "50"}, 1,
              concat({writeValidation(root),
                      {"Filling drive " + root + " to 50 % with placeholders...",
                       "Drive " + root + " is 33 % full (1015 MB of placeholders)"},
                      health,
                      throughputEnd(root, "Write"),
                      {"Tested with the drive 33 % full: " + root,
                       "Verdict: Problem: " + root + " was filled to only 33 % of the 50 % asked"}}),
              {});
    // The cast drops the fraction, so the start lies between 2 and 3 seconds ahead. Validation
    // uses up part of that before the wait is announced, which is why the pattern takes 1 to 3.
    const auto startAt = std::chrono::duration_cast<std::chrono::seconds>(
                             (std::chrono::system_clock::now() + std::chrono::seconds(3)).time_since_epoch())
                             .count();
    const std::string startText = std::to_string(startAt);
    expectRun({"throughput", "--drive", root, "--seconds", "1", "--start-at", startText}, 0,
              concat({writeValidation(root),
                      health,
                      {"~Waiting for the start at " + startText + " \\(in [1-3] s\\)\\.\\.\\."},
                      throughputEnd(root, "Write"),
                      passed}),
              {});
}
