/*
 * Takes sample reports as JSON through rkReportReader::read() and checks three promises: what was
 * written comes back the same, older layouts still read, and a damaged report is refused by the
 * reader's own error in one line that names the field. The samples come from rkSamplePlan, whose
 * members decide which blocks a report has. The tests of damage work on text: edited() swaps one
 * value and refusalOf() returns the refusal. Two tests in between cover rkReportOrigin, which
 * writes and parses the start time with its offset.
 */
#include "reports/rkReportReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "reports/rkReportJson.h"
#include "reports/rkReportOrigin.h"
#include "reports/rkSiteReport.h"
#include "support/rkSampleReports.h"

namespace {

// One sample report: what its plan holds and which kind of test it comes from. The plan is kept
// here rather than the JSON made from it, because the round-trip test works out what to expect
// from the plan.
struct RoundTrip {
    const char* name;
    rkSamplePlan plan;
    // 0: a throughput test; otherwise a recording check with that many playback streams (-1: none).
    int recording = 0;
    // Takes effect in a recording check alone; jsonOf() does not pass it on for a throughput test.
    bool headroom = false;
};

std::string jsonOf(const RoundTrip& c)
{
    // Zero is already taken by the throughput test, so a recording check without playback is given
    // as -1 and turned into zero streams here.
    if (c.recording == 0) return rkSampleThroughputJson(c.plan);
    return rkSampleRecordingJson(c.plan, c.recording < 0 ? 0 : static_cast<std::uint32_t>(c.recording), c.headroom);
}

// The plans are built by copying earlier ones, so their order counts: failed and stopped take over
// everything as it is at that point, and a setting added to everything before then reaches both. A
// plan left at its defaults is a complete write test of one drive.
std::vector<RoundTrip> roundTrips()
{
    rkSamplePlan plain;
    rkSamplePlan everything;
    // The literal is split because a hex escape takes in as many hex digits as follow: in \x01eo2
    // the e would join the escape. The name has a byte that is not UTF-8 and a control character,
    // and both have to survive the round trip, here and in the list of problems.
    everything.drives = {"/mnt/video1/",
                         "/mnt/vid\xff\x01"
                         "eo2/",
                         "/mnt/video3/", "/mnt/video4/"};
    everything.problems = {
        "/mnt/vid\xff\x01"
        "eo2/"};
    everything.ignored = {"/mnt/video3/"};
    everything.mode = rkTestMode::writeAndRead;
    everything.fillPercent = 60;
    everything.retentionDays = 30;
    everything.utcOffsetMinutes = -210;
    rkSamplePlan read = plain;
    read.mode = rkTestMode::read;
    read.host = "";
    rkSamplePlan failed = everything;
    failed.validationFailed = true;
    rkSamplePlan long_ = plain;
    long_.retentionDays = 3650;
    long_.problems = {"/mnt/video1/"};
    rkSamplePlan stopped = everything;
    stopped.stoppedAfter = 3;
    // A stop after 0 seconds is one before the timed phase, so the report has no figures; a
    // negative stoppedAfter means no stop at all.
    rkSamplePlan stoppedFirst = plain;
    stoppedFirst.stoppedAfter = 0;
    return {{"a write test of one drive", plain},
            {"a test stopped in its timed phase", stopped},
            {"a test stopped before its timed phase", stoppedFirst},
            {"a recording check stopped in its timed phase", stopped, 1},
            {"a test of everything a report holds", everything},
            {"a read test on a host without a name", read},
            {"a failed validation", failed},
            {"a drive short of its days", long_},
            {"a recording check", plain, -1},
            {"a recording check of everything, with playback and headroom", everything, 2, true},
            {"a recording check whose validation failed", failed, 1}};
}

}  // namespace

TEST(rkReportReader, WhatIsWrittenReadsBackToTheSameReport)
{
    for (const auto& c : roundTrips()) {
        SCOPED_TRACE(c.name);
        const std::string written = jsonOf(c);
        rkReadReport read = rkReportReader::read(written);
        // The text is compared, not the parsed values, so the order of fields and the way numbers
        // are printed have to survive too.
        EXPECT_EQ(read.json(), written);
        EXPECT_EQ(read.recording, c.recording != 0);
        EXPECT_EQ(read.record.stamp().hostName, c.plan.host);
        EXPECT_EQ(read.record.stamp().startedAt.utcOffsetMinutes, c.plan.utcOffsetMinutes);
        EXPECT_EQ(read.record.stamp().commandLine.at(2), c.plan.drives.front());
        // No figures exist after a failed validation or a stop at 0 seconds, and that decides the
        // rest: no seconds run and no judged drives. A stop after 3 seconds still counts as having
        // run, with 3 seconds. Failed validation is asked first below, as it wins over the other
        // outcomes.
        const bool ran = !c.plan.validationFailed && c.plan.stoppedAfter != 0;
        EXPECT_EQ(read.record.timedPhaseRan(), ran);
        EXPECT_EQ(read.record.outcome().kind(), c.plan.validationFailed    ? rkRunOutcome::Kind::failedValidation
                                                : c.plan.stoppedAfter >= 0 ? rkRunOutcome::Kind::aborted
                                                                           : rkRunOutcome::Kind::complete);
        EXPECT_EQ(read.record.secondsRun(), !ran                      ? 0u
                                            : c.plan.stoppedAfter > 0 ? static_cast<std::uint32_t>(c.plan.stoppedAfter)
                                                                      : c.plan.seconds);
        // A recording check keeps its drives in recorded, a throughput test in the record's judged
        // rows. Ignored drives are in neither: the full sample has four drives, one of them
        // ignored, so three are judged.
        const std::size_t judged = c.recording ? read.recorded.size() : read.record.judged().size();
        EXPECT_EQ(judged, !ran ? 0u : c.plan.drives.size() - c.plan.ignored.size());
    }
}

TEST(rkReportReader, AReadReportHoldsTheFiguresItsWriterTook)
{
    rkSamplePlan plan;
    plan.drives = {"/mnt/video1/", "/mnt/video2/"};
    plan.problems = {"/mnt/video2/"};
    // The comparison is with the record the JSON came from. A figure lost in writing would be
    // missing from both texts of a round trip and go unseen there. Doubles are compared exactly,
    // so the JSON has to carry enough digits to give back the same value.
    const rkRunRecord original = rkSampleThroughputRecord(plan);
    const rkReadReport read = rkReportReader::read(rkReportJson::text(original));
    ASSERT_EQ(read.record.judged().size(), 2u);
    const auto& problem = read.record.judged()[1];
    EXPECT_EQ(problem.drive, "/mnt/video2/");
    EXPECT_FALSE(problem.write.ok);
    EXPECT_EQ(problem.write.reason, original.judged()[1].write.reason);
    EXPECT_EQ(problem.write.averageMBps, original.judged()[1].write.averageMBps);
    ASSERT_EQ(read.record.samplesOf("/mnt/video2/").size(), original.samplesOf("/mnt/video2/").size());
    EXPECT_EQ(read.record.samplesOf("/mnt/video2/").back().write.currentMBps,
              original.samplesOf("/mnt/video2/").back().write.currentMBps);
    const auto* planned = read.record.plannedDrive("/mnt/video2/");
    ASSERT_NE(planned, nullptr);
    EXPECT_EQ(planned->volume.device, "/dev/sdc1");
    EXPECT_EQ(planned->volume.mountOptions, "rw,relatime");
    EXPECT_EQ(read.record.stamp().version, "1.2.3.4");
}

TEST(rkReportReader, TheVolumeNamesItsDiskOnlyWhereTheHealthKnowsExactlyOne)
{
    rkSamplePlan plan;
    plan.drives = {"/mnt/video1/", "/mnt/video2/"};
    // The two drives differ in the health data the sample has for them: one disk for the first,
    // none for the second. The layout number, the tool's name and the start time are pinned as
    // literal values, so a change to any of them has to be made here as well.
    const nlohmann::json report = nlohmann::json::parse(rkSampleThroughputJson(plan));
    const auto& known = report["drives"][0]["volume"];
    EXPECT_EQ(known["model"], "WDC WD40PURZ-85AKKY0");
    EXPECT_EQ(known["serial"], "WD-WX123456780");
    EXPECT_EQ(known["fileSystem"], "ext4");
    EXPECT_EQ(known["device"], "/dev/sdb1");
    const auto& unknown = report["drives"][1]["volume"];
    EXPECT_FALSE(unknown.contains("model")) << "no health data, no disk named";
    EXPECT_FALSE(unknown.contains("serial"));
    EXPECT_EQ(report["schemaVersion"], 4);
    EXPECT_EQ(report["tool"]["name"], "korvel-stt");
    EXPECT_EQ(report["startedAt"], "2026-12-16T22:15:03.250+01:00");
}

TEST(rkReportReader, AnythingButAReportOfThisLayoutIsRefusedWithItsReason)
{
    nlohmann::json report = nlohmann::json::parse(rkSampleThroughputJson({}));
    // Edits a copy, so the cases do not pile up on one another, and hands back text, as the reader
    // takes it.
    const auto changed = [&report](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json copy = report;
        change(copy);
        return copy.dump();
    };
    // Beyond broken JSON and wrong versions, the table covers reports that contradict themselves.
    // An outcome has to fit whether there are figures: with the drives emptied, complete no longer
    // fits. The member mentions holds just a part of the message, so the rest of its wording is
    // free.
    const struct {
        const char* name;
        std::string text;
        const char* mentions;
    } cases[] = {
        {"text that is no JSON", "{\"schemaVersion\": 3, \"drives\": [", "not JSON"},
        {"an empty file", "", "not JSON"},
        {"JSON that is no object", "[1, 2]", "no object"},
        {"a report of the first layout", changed([](auto& r) { r.erase("schemaVersion"); }), "no schemaVersion"},
        {"a layout before the oldest read", changed([](auto& r) { r["schemaVersion"] = 1; }),
         "schemaVersion 1: this korvel-stt reads 2 to 4"},
        {"a later layout", changed([](auto& r) { r["schemaVersion"] = 5; }),
         "schemaVersion 5: this korvel-stt reads 2 to 4"},
        {"a version that is text", changed([](auto& r) { r["schemaVersion"] = "3"; }), "schemaVersion \"3\""},
        {"no outcome in a report that has them", changed([](auto& r) { r.erase("outcome"); }), "outcome"},
        {"no seconds run in a report that has them", changed([](auto& r) { r.erase("secondsRun"); }), "secondsRun"},
        {"an outcome no test has", changed([](auto& r) { r["outcome"] = "passed"; }), "outcome: \"passed\""},
        {"a complete test that never reached its timed phase",
         changed([](auto& r) { r["drives"] = nlohmann::json::array(); }), "outcome: \"complete\" does not fit"},
        {"a measured test said to have failed before its timed phase",
         changed([](auto& r) { r["outcome"] = "failed before the timed phase"; }), "does not fit"},
        {"another tool's report", changed([](auto& r) { r["tool"]["name"] = "fio"; }), "not a report of korvel-stt"},
        {"a field missing", changed([](auto& r) { r.erase("drives"); }), "drives"},
        {"a field of the wrong kind", changed([](auto& r) { r["minutes"] = "one"; }), "number"},
        {"a time without its offset", changed([](auto& r) { r["startedAt"] = "2026-12-16T22:15:03"; }), "startedAt"},
        {"a mode no test has", changed([](auto& r) { r["mode"] = "copy"; }), "mode: \"copy\""},
        {"no verdict in a report that has one", changed([](auto& r) { r.erase("verdict"); }), "verdict"},
        {"a verdict no run has", changed([](auto& r) { r["verdict"] = "Fine"; }), "verdict: \"Fine\""},
        {"a verdict its figures do not give", changed([](auto& r) { r["verdict"] = "Problem"; }),
         "verdict: \"Problem\" and its reasons do not fit the report's own figures, which say \"OK\""},
        {"a reason its figures do not give", changed([](auto& r) {
             // Verdict and reason agree with each other here, but the figures of the sample say
             // OK, and the reader works the verdict out from those.
             r["verdict"] = "Problem";
             r["reasons"] = {{{"kind", "retention"}, {"text", "Retention short"}}};
         }),
         "do not fit"},
        {"a reason of no kind", changed([](auto& r) {
             // The verdict is still OK, so the reasons would not fit either; the kind is refused
             // before that comparison is made.
             r["reasons"] = {{{"kind", "mood"}, {"text", "bad"}}};
         }),
         "\"mood\" is no kind of reason"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            rkReportReader::read(c.text);
            ADD_FAILURE() << "read";
        } catch (const rkReportReader::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

// A report of the layout before had no outcome: it reads as it always did, a test with figures
// as complete (a stopped one too: the report cannot tell), one without as what its result says.
TEST(rkReportReader, AReportOfThePreviousLayoutReadsAsComplete)
{
    rkSamplePlan plain, stopped, stoppedFirst, failed;
    stopped.stoppedAfter = 3;
    stoppedFirst.stoppedAfter = 0;
    failed.validationFailed = true;
    // The stopped test reads as 5 seconds, not 3: without secondsRun the reader falls back on the
    // planned length of the sample. The last two have no figures and so no seconds.
    const struct {
        const char* name;
        std::string json;
        rkRunOutcome::Kind outcome;
        std::uint32_t secondsRun;
    } cases[] = {
        {"a complete test", rkSampleThroughputJson(plain), rkRunOutcome::Kind::complete, 5},
        {"a test stopped in its timed phase", rkSampleThroughputJson(stopped), rkRunOutcome::Kind::complete, 5},
        {"a recording check", rkSampleRecordingJson(plain, 0, false), rkRunOutcome::Kind::complete, 5},
        {"a test stopped before its timed phase", rkSampleThroughputJson(stoppedFirst), rkRunOutcome::Kind::aborted, 0},
        {"a failed validation", rkSampleThroughputJson(failed), rkRunOutcome::Kind::failedValidation, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json report = nlohmann::json::parse(c.json);
        // Makes the older layout out of a current report by lowering the version and taking out
        // two fields. The verdict and reasons are left in, so the reader has to accept version 2
        // with them present.
        report["schemaVersion"] = 2;
        report.erase("outcome");
        report.erase("secondsRun");
        const rkReadReport read = rkReportReader::read(report.dump());
        EXPECT_EQ(read.record.outcome().kind(), c.outcome);
        EXPECT_EQ(read.record.secondsRun(), c.secondsRun);
        const nlohmann::json again = nlohmann::json::parse(read.json());
        EXPECT_EQ(again["schemaVersion"], 4) << "written again in this build's layout";
        EXPECT_EQ(again["outcome"], read.record.outcome().field());
    }
}

// A report of version 3 had no overall verdict: it reads as before, and written again it has the
// verdict its figures give, the drive short of its days and the drive found changed among its
// reasons.
TEST(rkReportReader, AReportWithoutAnOverallVerdictGetsTheOneItsFiguresGive)
{
    rkSamplePlan plan;
    plan.drives = {"/mnt/video1/", "/mnt/video2/"};
    plan.retentionDays = 3650;
    nlohmann::json report = nlohmann::json::parse(rkSampleThroughputJson(plan));
    report["schemaVersion"] = 3;
    report.erase("verdict");
    report.erase("reasons");
    // The drive is made a failed one by hand, in the three places a report tells it: its verdict,
    // its reason and the overall result. kChangedReason is the link: from that text the reader
    // knows the drive as changed, and its failure is then listed once, as drive changed, not again
    // as a throughput problem.
    report["drives"][1]["write"]["verdict"] = "Problem";
    report["drives"][1]["write"]["reason"] = rkThroughputRun::kChangedReason;
    report["result"] = "Insufficient throughput detected for one or more drives";
    const rkReadReport read = rkReportReader::read(report.dump());
    EXPECT_EQ(read.record.changedDrives(), std::vector<std::string>{"/mnt/video2/"});
    const nlohmann::json again = nlohmann::json::parse(read.json());
    EXPECT_EQ(again["verdict"], "Problem");
    ASSERT_EQ(again["reasons"].size(), 2u) << again["reasons"].dump(1);
    EXPECT_EQ(again["reasons"][0]["kind"], "drive changed");
    EXPECT_EQ(again["reasons"][0]["drive"], "/mnt/video2/");
    EXPECT_EQ(again["reasons"][1]["kind"], "retention");
    EXPECT_EQ(rkReportReader::read(read.json()).json(), read.json()) << "and it reads back as it was written";
}

TEST(rkReportOrigin, TheStartIsLocalTimeWithItsOffsetAndReadsBack)
{
    const struct {
        int offset;
        const char* text;
    } cases[] = {{60, "2026-12-16T22:15:03.250+01:00"},
                 {-210, "2026-12-16T22:15:03.250-03:30"},
                 {0, "2026-12-16T22:15:03.250+00:00"},
                 {345, "2026-12-16T22:15:03.250+05:45"}};
    for (const auto& c : cases) {
        // The sign covers hours and minutes together: -210 minutes is written -03:30, not as four
        // hours back and thirty minutes forward, and 345 gives +05:45.
        const rkPlatformClock::LocalTime t{2026, 12, 3, 16, 22, 15, 3, 250, c.offset};
        EXPECT_EQ(rkReportOrigin::isoTime(t), c.text);
        // Starts out zeroed, and the text holds no weekday, so the 3 checked below has to be
        // worked out from the date.
        rkPlatformClock::LocalTime back{};
        ASSERT_TRUE(rkReportOrigin::parseIsoTime(c.text, back)) << c.text;
        EXPECT_EQ(rkReportOrigin::isoTime(back), c.text);
        EXPECT_EQ(back.dayOfWeek, 3) << "16 December 2026 is a Wednesday";
    }
    // Refused in turn: a Z in place of the offset, a missing fraction of a second, a day February
    // does not have, hour 24, a space in place of the T, and no text at all.
    for (const char* wrong : {"2026-12-16T22:15:03.250Z", "2026-12-16T22:15:03+01:00", "2026-02-30T22:15:03.250+01:00",
                              "2026-12-16T24:15:03.250+01:00", "2026-12-16 22:15:03.250+01:00", ""}) {
        rkPlatformClock::LocalTime t{};
        EXPECT_FALSE(rkReportOrigin::parseIsoTime(wrong, t)) << wrong;
    }
}

TEST(rkReportOrigin, TheClockTellsTheOffsetOfItsTimeZone)
{
    // Local time less UTC, both read within one minute of UTC, is the offset the clock tells.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The local reading is taken between two UTC ones. If both of those fall in the same
        // minute, so does the local one, and the difference comes out in whole minutes; otherwise
        // the attempt is dropped and made again.
        const rkPlatformClock::CalendarTime before = rkPlatformClock::calendarNow();
        const rkPlatformClock::LocalTime now = rkPlatformClock::localNow();
        const rkPlatformClock::CalendarTime after = rkPlatformClock::calendarNow();
        if (before.seconds / 60 != after.seconds / 60) continue;
        constexpr long long kDay = 24 * 60;
        // Minutes of the day are compared, so the difference can wrap at midnight; the double
        // modulo brings it into 0 to 1439. At 00:15 local and 23:15 UTC it is 15 - 1395 = -1380,
        // which becomes 60. An offset of -210 turns into 1230 on both sides.
        const long long difference = ((now.hour * 60LL + now.minute - before.seconds / 60 % kDay) % kDay + kDay) % kDay;
        EXPECT_EQ(difference, (now.utcOffsetMinutes % kDay + kDay) % kDay);
        EXPECT_GT(now.utcOffsetMinutes, -kDay);
        EXPECT_LT(now.utcOffsetMinutes, kDay);
        return;
    }
    ADD_FAILURE() << "three readings each crossed a minute";
}

namespace {

// The report that holds every block a throughput test writes, and the one of a recording check
// with playback and headroom: between them every field the reader walks.
rkSamplePlan everythingPlan()
{
    // The settings beyond the defaults add blocks: both directions, a fill level and a retention.
    // Two drives give the later edits an index 1 to aim at.
    rkSamplePlan plan;
    plan.drives = {"/mnt/video1/", "/mnt/video2/"};
    plan.mode = rkTestMode::writeAndRead;
    plan.fillPercent = 60;
    plan.retentionDays = 30;
    return plan;
}

std::string throughputSample()
{
    return rkSampleThroughputJson(everythingPlan());
}

std::string recordingSample()
{
    return rkSampleRecordingJson(everythingPlan(), 2, true);
}

// The sample with the value at `pointer` replaced by `replacement`, given as JSON text, so that
// a number nlohmann cannot hold (1e400) can be written too.
std::string edited(const std::string& sample, const std::string& pointer, const std::string& replacement)
{
    // A number such as 1e400 cannot go through the JSON value, so a marker string takes its place
    // and is swapped in the dumped text together with its two quotes. A replacement that is meant
    // as a string therefore brings its own quotes. A pointer to a key that does not exist adds it,
    // which the case with control characters in a key relies on.
    nlohmann::json report = nlohmann::json::parse(sample);
    const std::string mark = "@@replaced@@";
    report[nlohmann::json::json_pointer(pointer)] = mark;
    std::string text = report.dump();
    text.replace(text.find("\"" + mark + "\""), mark.size() + 2, replacement);
    return text;
}

// The refusal of a text: its line, or a failure of the test when it was read or threw anything
// but the reader's own error.
std::string refusalOf(const std::string& text)
{
    // Three ways out: the refusal's line, which callers compare; another exception; or a report
    // that was read. The last two note a failure here and return an empty text, so the caller's
    // comparison fails as well.
    try {
        rkReportReader::read(text);
    } catch (const rkReportReader::Error& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "threw past the reader: " << e.what();
        return "";
    }
    ADD_FAILURE() << "read";
    return "";
}

}  // namespace

// Each a small edit of a valid report, each refused in one line that names the field: numbers
// beyond any range, values of the wrong kind at every level the reader walks, and figures no
// real run makes (a negative or endless duration, more samples than seconds, a percentage above
// a hundred).
TEST(rkReportReader, ADamagedReportIsRefusedInOneLineNamingTheField)
{
    // The table holds references to these two strings, so they have to live as long as it does.
    const std::string throughput = throughputSample();
    const std::string recording = recordingSample();
    // Lines are compared whole, range included. The limit of 6 samples is the sample's 5 seconds
    // plus one. Lists with too many entries are filled with empty objects, so the count has to be
    // checked before the entries. A number too large for a double is refused even in a field the
    // reader does not use, and the integer of 30 digits is quoted as the double it became. The
    // long host name shows how a value is cut: 40 characters with its opening quote, then dots.
    const struct {
        const char* name;
        const std::string& sample;
        std::string pointer;
        std::string replacement;
        std::string line;
    } cases[] = {
        {"a number past a double's range", throughput, "/drives/0/write/averageMBps", "1e400",
         "drives[0].write.averageMBps: 1e400 is out of range"},
        {"a negative one in a field the reader does not use", throughput, "/drives/1/ignored", "-1e400",
         "drives[1].ignored: -1e400 is out of range"},
        {"a number past range under a key of control characters", throughput, "/health/0/\x1b[2J", "1e999",
         "health[0][\"\\u001b[2J\"]: 1e999 is out of range"},
        {"an integer of more than 64 bits", throughput, "/seconds", "123456789012345678901234567890",
         "seconds: 1.2345678901234568e+29 is out of range (1 to 3600)"},
        {"an integer of 64 bits where 32 are read", throughput, "/minutes", "18446744073709551615",
         "minutes: 18446744073709551615 is out of range (1 to 60)"},
        {"a negative duration", throughput, "/seconds", "-5", "seconds: -5 is out of range (1 to 3600)"},
        {"a duration past the longest test", throughput, "/seconds", "3601",
         "seconds: 3601 is out of range (1 to 3600)"},
        {"a duration of true", throughput, "/seconds", "true", "seconds: true is not a number"},
        {"a duration of a fraction", throughput, "/seconds", "2.5", "seconds: 2.5 is not a whole number"},
        {"no minutes", throughput, "/minutes", "0", "minutes: 0 is out of range (1 to 60)"},
        {"samples of null", throughput, "/drives/0/write/samples", "null",
         "drives[0].write.samples: null is not an array"},
        {"health of an object", throughput, "/health", "{}", "health: {} is not an array"},
        {"drives of an object", throughput, "/drives", "{}", "drives: {} is not an array"},
        {"a drive of a number", throughput, "/drives/1", "5", "drives[1]: 5 is not an object"},
        {"a rate of text", throughput, "/drives/0/expectedMBps", "\"12\"",
         "drives[0].expectedMBps: \"12\" is not a number"},
        {"a negative rate", throughput, "/drives/0/read/currentMBps", "-1",
         "drives[0].read.currentMBps: -1 is out of range (0 to 10000000)"},
        {"a volume of an array", throughput, "/drives/0/volume", "[1]", "drives[0].volume: [...] is not an object"},
        {"a verdict of a number", throughput, "/drives/0/write/verdict", "1",
         "drives[0].write.verdict: 1 is not a string"},
        {"a second past the test", throughput, "/drives/0/write/samples/0/second", "4294967295",
         "drives[0].write.samples[0].second: 4294967295 is out of range (1 to 6)"},
        {"more samples than seconds", throughput, "/drives/0/write/samples", "[{},{},{},{},{},{},{}]",
         "drives[0].write.samples: 7 entries, more than the 6 a run can make"},
        {"a drive more than full", throughput, "/fill/0/percentFull", "250",
         "fill[0].percentFull: 250 is out of range (0 to 100)"},
        {"a fill no test asks for", throughput, "/fillPercent", "100", "fillPercent: 100 is out of range (1 to 99)"},
        {"retention of no days", throughput, "/retention/0/days", "0",
         "retention[0].days: 0 is out of range (1 to 3650)"},
        {"no cameras", throughput, "/drives/0/cameras", "0", "drives[0].cameras: 0 is out of range (1 to 9999)"},
        {"a disk's hours below zero", throughput, "/health/0/disks/0/powerOnHours", "-1",
         "health[0].disks[0].powerOnHours: -1 is out of range (0 to 1.84467440737096e+19)"},
        {"a disk's answer of text", throughput, "/health/0/disks/0/selfAssessmentPassed", "\"yes\"",
         "health[0].disks[0].selfAssessmentPassed: \"yes\" is not true or false"},
        {"an argument of a number", throughput, "/commandLine/1", "7", "commandLine[1]: 7 is not a string"},
        {"a host name longer than any host's", throughput, "/host", "\"" + std::string(1025, 'a') + "\"",
         "host: \"" + std::string(39, 'a') + "... is longer than 1024 bytes"},
        {"a tool of text", throughput, "/tool", "\"korvel-stt\"", "tool: \"korvel-stt\" is not an object"},
        {"a path of hex that is none", throughput, "/validation/0/driveHex", "\"zz\"",
         "validation[0].driveHex: not hex"},
        {"a rate of null", throughput, "/drives/0/write/sustainedMBps", "null",
         "drives[0].write.sustainedMBps: null is not a number"},
        {"frames below zero", recording, "/drives/0/record/frames/due", "-1",
         "drives[0].record.frames.due: -1 is out of range (0 to 2160383940)"},
        {"a lateness of ages", recording, "/drives/1/record/latenessMs/max", "1e300",
         "drives[1].record.latenessMs.max: 1e+300 is out of range (0 to 86400000)"},
        {"a rate of frames no camera makes", recording, "/fps", "61", "fps: 61 is out of range (1 to 60)"},
        {"more playback than the check offers", recording, "/playback", "17", "playback: 17 is out of range (0 to 16)"},
        {"a buffer of text", recording, "/bufferMs", "\"2000\"", "bufferMs: \"2000\" is not a number"},
        {"drops of a fraction", recording, "/drives/0/record/samples/2/droppedFrames", "0.5",
         "drives[0].record.samples[2].droppedFrames: 0.5 is not a whole number"},
        {"headroom of more steps than a search takes", recording, "/drives/0/headroom/steps",
         "[{},{},{},{},{},{},{},{},{},{},{}]", "drives[0].headroom.steps: 11 entries, more than the 10 a run can make"},
        {"a headroom step of no seconds", recording, "/drives/0/headroom/stepSeconds", "0",
         "drives[0].headroom.stepSeconds: 0 is out of range (1 to 60)"},
        {"playback of an array", recording, "/drives/1/playback", "[]", "drives[1].playback: [] is not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = refusalOf(edited(c.sample, c.pointer, c.replacement));
        EXPECT_EQ(line, c.line);
    }
    const std::string missing = refusalOf(edited(throughput, "/drives/0/write", "{\"currentMBps\": 1}"));
    EXPECT_EQ(missing, "drives[0].write.averageMBps: missing");
}

// Every field of both samples, each changed to numbers of every range and values of every kind
// in a deterministic order: the reader reads the report or refuses it in one line, and what it
// reads makes a page and a site JSON of a report's size, in a moment.
TEST(rkReportReader, NoEditOfAFieldThrowsPastTheReaderOrMakesAHugeSite)
{
    // Values at the borders of common number types are mixed with the other kinds of JSON value.
    // 18446744073709551615 and 4294967295 are the largest unsigned integers of 64 and 32 bits,
    // -9223372036854775808 is the smallest signed one of 64 bits, and 1e-320 is so small that a
    // double holds it with less than full precision.
    const std::vector<std::string> replacements = {"1e400",
                                                   "-1e400",
                                                   "123456789012345678901234567890",
                                                   "18446744073709551615",
                                                   "-9223372036854775808",
                                                   "4294967296",
                                                   "4294967295",
                                                   "-1",
                                                   "-5",
                                                   "0",
                                                   "1",
                                                   "2.5",
                                                   "1e300",
                                                   "-1e300",
                                                   "1e-320",
                                                   "true",
                                                   "false",
                                                   "null",
                                                   "\"\"",
                                                   "\"12\"",
                                                   "{}",
                                                   "[]",
                                                   "[1]",
                                                   "{\"a\": 1}"};
    // The larger page of the two unedited samples is the yardstick: an accepted edit may not make
    // a page four times that size, as it could if one changed number decided how many entries are
    // drawn.
    std::size_t pageSize = 0;
    for (const std::string& sample : {throughputSample(), recordingSample()})
        pageSize = std::max(pageSize, rkSiteReport({{"host.json", rkReportReader::read(sample)}}, {}).page().size());
    // A fixed seed repeats the same choice on each run with the same standard library; shuffle()
    // may order differently in another.
    std::mt19937 random(20261218);
    std::size_t read = 0, refused = 0;
    for (const std::string& sample : {throughputSample(), recordingSample()}) {
        const nlohmann::json flat = nlohmann::json::parse(sample).flatten();
        // Every leaf and every object and array above one.
        std::set<std::string> pointers;
        // Cuts a leaf's pointer at its slashes from the right: /drives/0/write/verdict also gives
        // /drives/0/write, /drives/0 and /drives. The loop stops before the empty pointer, so the
        // report as a whole is not replaced. The set drops the parents that several leaves share.
        for (const auto& [pointer, value] : flat.items())
            for (std::size_t at = pointer.size(); at != std::string::npos && at > 0; at = pointer.rfind('/', at - 1))
                pointers.insert(pointer.substr(0, at));
        for (const std::string& pointer : pointers) {
            std::vector<std::string> chosen = replacements;
            std::shuffle(chosen.begin(), chosen.end(), random);
            // Six of the 24 values are tried at each place, which keeps the number of reads and
            // site pages down to a quarter.
            chosen.resize(6);
            for (const std::string& replacement : chosen) {
                SCOPED_TRACE(pointer + " = " + replacement);
                const std::string text = edited(sample, pointer, replacement);
                // Just the reader's own error is caught; an exception of another type, from the
                // reading, the page or either JSON, ends the test as a failure.
                try {
                    const rkReadReport report = rkReportReader::read(text);
                    const rkSiteReport site({{"host.json", report}}, {});
                    EXPECT_LT(site.page().size(), 4 * pageSize) << "a page past a report's size";
                    EXPECT_LT(site.json().size(), 4 * text.size());
                    EXPECT_LT(report.json().size(), 2 * text.size() + 1024);
                    ++read;
                } catch (const rkReportReader::Error& e) {
                    const std::string line = e.what();
                    EXPECT_FALSE(line.empty());
                    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
                    EXPECT_LT(line.size(), 300u) << line;
                    ++refused;
                }
            }
        }
    }
    // Both outcomes came up: the edits reached fields the reader checks and fields it leaves.
    EXPECT_GT(read, 100u);
    EXPECT_GT(refused, 1000u);
}

// The run id ties a report to its site run: written, read back and written again unchanged; a
// report without one (a test of its own, or of an older korvel-stt) still reads; one that is no
// run id is refused rather than shown as a run's.
TEST(rkReportReader, TheRunIdReadsBackAndAReportWithoutOneStillReads)
{
    // The sample has no run id. It reads as an empty one, and writing it again leaves the field
    // out instead of writing it empty.
    nlohmann::json json = nlohmann::json::parse(throughputSample());
    EXPECT_EQ(rkReportReader::read(json.dump()).record.stamp().runId, "");
    EXPECT_FALSE(nlohmann::json::parse(rkReportReader::read(json.dump()).json()).contains("runId"));

    json["runId"] = "20261218T101500Z-3f2a";
    const rkReadReport read = rkReportReader::read(json.dump());
    EXPECT_EQ(read.record.stamp().runId, "20261218T101500Z-3f2a");
    EXPECT_EQ(nlohmann::json::parse(read.json()), json);

    for (const char* refused : {"", "two words", "a/b"}) {
        json["runId"] = refused;
        EXPECT_THROW(rkReportReader::read(json.dump()), rkReportReader::Error) << refused;
    }
}
