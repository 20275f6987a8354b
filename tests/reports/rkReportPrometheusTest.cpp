/*
 * Renders hand-filled run records as Prometheus text and checks it in two ways: samplesOf() splits
 * the text into a map from name and labels to value, which the tests compare or look up, and
 * expectPromtoolAccepts() holds the text to the format itself. A throughput test goes in as the
 * record alone; a recording check passes its drives as a second argument, which changes the test
 * label and the families written. direction() and row() build the judged figures.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "reports/rkReportPrometheus.h"
#include "runs/rkRunRecord.h"
#include "support/rkTestFolder.h"
#include "support/rkTestPromtool.h"

namespace {

rkThroughputRun::Direction direction(double average, double sustained, bool ok)
{
    rkThroughputRun::Direction measured;
    // A direction left at its default, as row() does with an omitted read, is expected to give no
    // samples.
    measured.measured = true;
    measured.averageMBps = average;
    measured.currentMBps = average;
    measured.sustainedMBps = sustained;
    measured.ok = ok;
    return measured;
}

rkThroughputRun::Row row(const std::string& drive, double expected, rkThroughputRun::Direction write,
                         rkThroughputRun::Direction read = {})
{
    rkThroughputRun::Row judged;
    judged.drive = drive;
    judged.expectedMBps = expected;
    judged.write = write;
    judged.read = read;
    return judged;
}

// Every sample line of the text, as "name{labels}" → value.
std::map<std::string, std::string> samplesOf(const std::string& text)
{
    std::map<std::string, std::string> samples;
    // The greedy .* runs to the last closing brace that a space and a value follow, so braces,
    // spaces and escaped quotes inside a label stay within it. A raw line break in a label would
    // cut the line in two, and the halves would fail the match.
    const std::regex line(R"(^([a-z_0-9]+\{.*\}) (\S+)$)");
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // On a last line without a line break, end is npos; substr() cuts the huge length to what
        // is left, and the step at the foot of the loop then ends it.
        const std::string current = text.substr(start, end - start);
        std::smatch match;
        if (!current.empty() && current[0] != '#') {
            EXPECT_TRUE(std::regex_match(current, match, line)) << current;
            if (!match.empty()) samples[match[1]] = match[2];
        }
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return samples;
}

}  // namespace

TEST(rkReportPrometheus, EachMeasuredDirectionGivesItsFiguresAndVerdict)
{
    rkRunRecord record(rkTestMode::writeAndRead, 1, 60, {"1.0.0.1", "recorder-7", {}});
    // One failed direction, the read of /mnt/a/, goes with a run_ok of 0, while the other two
    // verdicts stay 1. /mnt/b/ has no read and so no read samples.
    record.finishRun({row("/mnt/a/", 8.8, direction(120.5, 98.25, true), direction(7.0, 6.5, false)),
                      row("/mnt/b/", 2.2, direction(50.0, 49.0, true))},
                     "Processing Complete", "100% complete.", "Insufficient throughput");
    const std::string text = rkReportPrometheus::text(record);
    const auto samples = samplesOf(text);
    const std::map<std::string, std::string> expected = {
        {R"(korvel_stt_run_ok{host="recorder-7",test="throughput"})", "0.000000"},
        {R"(korvel_stt_run_seconds{host="recorder-7",test="throughput"})", "60.000000"},
        {R"(korvel_stt_expected_mbps{host="recorder-7",drive="/mnt/a/",direction="write"})", "8.800000"},
        {R"(korvel_stt_average_mbps{host="recorder-7",drive="/mnt/a/",direction="write"})", "120.500000"},
        {R"(korvel_stt_sustained_mbps{host="recorder-7",drive="/mnt/a/",direction="write"})", "98.250000"},
        {R"(korvel_stt_drive_ok{host="recorder-7",drive="/mnt/a/",direction="write"})", "1.000000"},
        {R"(korvel_stt_expected_mbps{host="recorder-7",drive="/mnt/a/",direction="read"})", "8.800000"},
        {R"(korvel_stt_average_mbps{host="recorder-7",drive="/mnt/a/",direction="read"})", "7.000000"},
        {R"(korvel_stt_sustained_mbps{host="recorder-7",drive="/mnt/a/",direction="read"})", "6.500000"},
        {R"(korvel_stt_drive_ok{host="recorder-7",drive="/mnt/a/",direction="read"})", "0.000000"},
        {R"(korvel_stt_expected_mbps{host="recorder-7",drive="/mnt/b/",direction="write"})", "2.200000"},
        {R"(korvel_stt_average_mbps{host="recorder-7",drive="/mnt/b/",direction="write"})", "50.000000"},
        {R"(korvel_stt_sustained_mbps{host="recorder-7",drive="/mnt/b/",direction="write"})", "49.000000"},
        {R"(korvel_stt_drive_ok{host="recorder-7",drive="/mnt/b/",direction="write"})", "1.000000"},
    };
    // Comparing the whole map catches a sample too many as well as one missing.
    EXPECT_EQ(samples, expected) << text;
    // One help and type line per family, before its samples.
    for (const char* family : {"korvel_stt_run_ok", "korvel_stt_expected_mbps", "korvel_stt_drive_ok"}) {
        const std::string help = std::string("# HELP ") + family + " ";
        const std::string type = std::string("# TYPE ") + family + " gauge\n";
        EXPECT_NE(text.find(help), std::string::npos) << family;
        // The first and last find agree only if the line occurs once. A missing type line is
        // caught by the next check, as npos is larger than any position; the brace in it keeps the
        // family name from matching inside the help and type lines.
        EXPECT_EQ(text.find(help), text.rfind(help)) << family;
        EXPECT_LT(text.find(type), text.find(std::string(family) + "{")) << family;
    }
    expectPromtoolAccepts(text);
}

TEST(rkReportPrometheus, OddNamesStayOneLabelEach)
{
    // Quotes, backslash and line break are each escaped in a label. The expected keys are raw
    // strings, so their \n is a backslash and an n, not a line break.
    const std::string odd = "/mnt/a \"quoted\" \\back\nline/";
    const std::string notUtf8 = std::string("/mnt/\xff\xfe") + "x/";
    rkRunRecord record(rkTestMode::write, 1, 60, {"1.0.0.1", "host \"one\"", {}});
    record.finishRun({row(odd, 1.0, direction(2.0, 2.0, true)), row(notUtf8, 1.0, direction(2.0, 2.0, true))},
                     "Processing Complete", "100% complete.", "Throughput OK");
    const std::string text = rkReportPrometheus::text(record);
    const auto samples = samplesOf(text);
    EXPECT_EQ(samples.count(R"(korvel_stt_drive_ok{host="host \"one\"",drive="/mnt/a \"quoted\" \\back\nline/",)"
                            R"(direction="write"})"),
              1u)
        << text;
    // Each byte that is not UTF-8 shows as a question mark, which would make different paths look
    // alike, so drive_hex adds the whole path in hex: /mnt/ is 2f6d6e742f, then ff, fe, 78 for the
    // x and 2f.
    EXPECT_EQ(samples.count(R"(korvel_stt_drive_ok{host="host \"one\"",drive="/mnt/??x/",drive_hex=")" +
                            std::string("2f6d6e742ffffe782f") + R"(",direction="write"})"),
              1u)
        << text;
    EXPECT_EQ(samples.at(R"(korvel_stt_run_ok{host="host \"one\"",test="throughput"})"), "1.000000");
    expectPromtoolAccepts(text);
}

TEST(rkReportPrometheus, ARecordingCheckGivesItsFramesAndPlayback)
{
    rkRunRecord record(rkTestMode::write, 1, 10, {"1.0.0.1", "recorder-7", {}});
    // The record has no throughput rows; the figures come from the drive handed to text() beside
    // it.
    record.finishRun({}, "Processing Complete", "100% complete.", "Recording problem");
    rkRecordingRun::Drive drive;
    drive.drive = "/mnt/a/";
    drive.expectedMBps = 4.4;
    drive.framesDue = 1000;
    drive.framesWritten = 950;
    drive.framesDropped = 50;
    // Held in milliseconds but exported in seconds, as the family names say: 2500 becomes 2.5.
    drive.latenessP99Ms = 2500.0;
    drive.longestStallMs = 3200.0;
    drive.ok = false;
    // Playback has a verdict and labels of its own, under the direction playback, next to those of
    // the recording.
    drive.playback.streams = 2;
    drive.playback.framesLate = 3;
    drive.playback.ok = false;
    const std::string text = rkReportPrometheus::text(record, {drive});
    const auto samples = samplesOf(text);
    const std::string labels = R"({host="recorder-7",drive="/mnt/a/",direction="record"})";
    const std::string playback = R"({host="recorder-7",drive="/mnt/a/",direction="playback"})";
    EXPECT_EQ(samples.at("korvel_stt_run_ok{host=\"recorder-7\",test=\"record\"}"), "0.000000");
    EXPECT_EQ(samples.at("korvel_stt_frames_due" + labels), "1000.000000");
    EXPECT_EQ(samples.at("korvel_stt_frames_written" + labels), "950.000000");
    EXPECT_EQ(samples.at("korvel_stt_frames_dropped" + labels), "50.000000");
    EXPECT_EQ(samples.at("korvel_stt_lateness_p99_seconds" + labels), "2.500000");
    EXPECT_EQ(samples.at("korvel_stt_longest_stall_seconds" + labels), "3.200000");
    EXPECT_EQ(samples.at("korvel_stt_drive_ok" + labels), "0.000000");
    EXPECT_EQ(samples.at("korvel_stt_frames_late" + playback), "3.000000");
    EXPECT_EQ(samples.at("korvel_stt_drive_ok" + playback), "0.000000");
    expectPromtoolAccepts(text);
}

// A run stopped part-way proves nothing, however good its figures so far: its run_ok is 0 while
// each drive keeps the verdict of its figures.
TEST(rkReportPrometheus, ARunStoppedPartWayIsNotOK)
{
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped after 3 of 10 seconds" : "run to its end");
        rkRunRecord record(rkTestMode::write, 1, 10, {"1.0.0.1", "recorder-7", {}});
        // The figures and the result text are the same in both passes; just the state text and the
        // noted seconds differ, so a change of run_ok can come from nothing but the stop.
        record.finishRun({row("/mnt/a/", 8.8, direction(120.5, 98.25, true))},
                         stopped ? "Processing Aborted" : "Processing Complete", "", "Throughput OK");
        if (stopped) record.noteStoppedAfter(3);
        rkRecordingRun::Drive drive;
        drive.drive = "/mnt/a/";
        // The drive's ok is left at its default, and the pass that runs to its end expects a
        // run_ok of 1, so the default has to be a pass.
        drive.framesDue = drive.framesWritten = 1000;
        const std::string expected = stopped ? "0.000000" : "1.000000";
        const auto throughput = samplesOf(rkReportPrometheus::text(record));
        EXPECT_EQ(throughput.at(R"(korvel_stt_run_ok{host="recorder-7",test="throughput"})"), expected);
        EXPECT_EQ(throughput.at(R"(korvel_stt_drive_ok{host="recorder-7",drive="/mnt/a/",direction="write"})"),
                  "1.000000");
        const auto recording = samplesOf(rkReportPrometheus::text(record, {drive}));
        EXPECT_EQ(recording.at(R"(korvel_stt_run_ok{host="recorder-7",test="record"})"), expected);
    }
}
