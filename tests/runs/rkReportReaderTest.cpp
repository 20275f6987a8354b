/*
 * Checks that a report written as JSON reads back without loss and that other input is refused
 * with a message naming the reason. Sample plans go through a sample writer to text, the reader
 * turns the text into a record, and that record is compared with the plan and written out again.
 * Text of schema version 3 has to come back identical, while version 2 is accepted and leaves as
 * version 3. The last two tests check the start time a report carries: its ISO text in both
 * directions and the offset the platform clock gives.
 */
#include "runs/rkReportReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "runs/rkReportJson.h"
#include "runs/rkReportOrigin.h"
#include "support/rkSampleReports.h"

namespace {

// One sample for the round trip. The plan is both the input of the writer and the source of the
// values expected from the reader.
struct RoundTrip {
    const char* name;
    rkSamplePlan plan;
    // 0: a throughput test; otherwise a recording check with that many playback streams (-1: none).
    int recording = 0;
    bool headroom = false;
};

std::string jsonOf(const RoundTrip& c)
{
    if (c.recording == 0) return rkSampleThroughputJson(c.plan);
    // -1 becomes 0 streams here; a plain 0 can't say that, as it already selects the throughput
    // test. The clamp has to come before the cast, which would turn -1 into 4294967295.
    return rkSampleRecordingJson(c.plan, c.recording < 0 ? 0 : static_cast<std::uint32_t>(c.recording), c.headroom);
}

std::vector<RoundTrip> roundTrips()
{
    rkSamplePlan plain;
    rkSamplePlan everything;
    // The second path holds a byte that is not valid UTF-8 and a control character, so it shows
    // whether a report can carry such paths. The literal is split after \x01 because a hex escape
    // takes in all hex digits that follow, and the e of eo2 is one.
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
    // Stopped after 3 seconds, the test still has figures and so a verdict; the 0 below means it
    // never reached the timed phase.
    stopped.stoppedAfter = 3;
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
        // Compares the whole text, so a field lost, reordered or rounded on the way fails here
        // even if none of the checks below looks at it.
        EXPECT_EQ(read.json(), written);
        EXPECT_EQ(read.recording, c.recording != 0);
        EXPECT_EQ(read.record.stamp().hostName, c.plan.host);
        EXPECT_EQ(read.record.stamp().startedAt.utcOffsetMinutes, c.plan.utcOffsetMinutes);
        EXPECT_EQ(read.record.stamp().commandLine.at(2), c.plan.drives.front());
        // Outcome and completion answer different questions. The case stopped after 3 seconds has
        // a problem drive, so it reads as insufficient, as aborted and as 3 seconds run; the one
        // stopped at 0 is aborted in both and has 0 seconds.
        const bool ran = !c.plan.validationFailed && c.plan.stoppedAfter != 0;
        EXPECT_EQ(read.record.outcome(), c.plan.validationFailed   ? rkRunOutcome::validationFailed
                                         : !ran                    ? rkRunOutcome::aborted
                                         : c.plan.problems.empty() ? rkRunOutcome::sufficient
                                                                   : rkRunOutcome::insufficient);
        EXPECT_EQ(read.record.completion(), c.plan.validationFailed    ? rkRunCompletion::failedBeforeTimedPhase
                                            : c.plan.stoppedAfter >= 0 ? rkRunCompletion::aborted
                                                                       : rkRunCompletion::complete);
        EXPECT_EQ(read.record.secondsRun(), !ran                      ? 0u
                                            : c.plan.stoppedAfter > 0 ? static_cast<std::uint32_t>(c.plan.stoppedAfter)
                                                                      : c.plan.seconds);
        // -1 counts as true here, so a recording check without playback is looked up in recorded
        // too. The case of everything expects 4 - 1 = 3 drives, as one is ignored.
        const std::size_t judged = c.recording ? read.recorded.size() : read.record.judged().size();
        EXPECT_EQ(judged, !ran ? 0u : c.plan.drives.size() - c.plan.ignored.size());
    }
}

TEST(rkReportReader, AReadReportHoldsTheFiguresItsWriterTook)
{
    rkSamplePlan plan;
    plan.drives = {"/mnt/video1/", "/mnt/video2/"};
    plan.problems = {"/mnt/video2/"};
    const rkRunRecord original = rkSampleThroughputRecord(plan);
    const rkReadReport read = rkReportReader::read(rkReportJson::text(original));
    ASSERT_EQ(read.record.judged().size(), 2u);
    const auto& problem = read.record.judged()[1];
    EXPECT_EQ(problem.drive, "/mnt/video2/");
    EXPECT_FALSE(problem.write.ok);
    EXPECT_EQ(problem.write.reason, original.judged()[1].write.reason);
    // An exact comparison of doubles, so the JSON has to carry enough digits to give the same
    // value back.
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
    const nlohmann::json report = nlohmann::json::parse(rkSampleThroughputJson(plan));
    const auto& known = report["drives"][0]["volume"];
    EXPECT_EQ(known["model"], "WDC WD40PURZ-85AKKY0");
    EXPECT_EQ(known["serial"], "WD-WX123456780");
    EXPECT_EQ(known["fileSystem"], "ext4");
    EXPECT_EQ(known["device"], "/dev/sdb1");
    const auto& unknown = report["drives"][1]["volume"];
    // contains() is needed here: operator[] on a const json object has no defined result for a key
    // that is absent.
    EXPECT_FALSE(unknown.contains("model")) << "no health data, no disk named";
    EXPECT_FALSE(unknown.contains("serial"));
    EXPECT_EQ(report["schemaVersion"], 3);
    EXPECT_EQ(report["tool"]["name"], "korvel-stt");
    EXPECT_EQ(report["startedAt"], "2026-12-16T22:15:03.250+01:00");
}

TEST(rkReportReader, AnythingButAReportOfThisLayoutIsRefusedWithItsReason)
{
    nlohmann::json report = nlohmann::json::parse(rkSampleThroughputJson({}));
    // Gives each case its own copy of the valid report with one thing altered, so a refusal can be
    // put down to that change and no case affects the next.
    const auto changed = [&report](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json copy = report;
        change(copy);
        return copy.dump();
    };
    // mentions is a part of the expected message, not all of it. The two cases that expect "does
    // not fit" show that fields are checked against each other: complete with no drives, or a
    // failure before the timed phase with measured drives, is refused although the outcome is a
    // valid word.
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
         "schemaVersion 1: this korvel-stt reads 2 to 3"},
        {"a later layout", changed([](auto& r) { r["schemaVersion"] = 4; }),
         "schemaVersion 4: this korvel-stt reads 2 to 3"},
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Returning is itself the failure. An exception of another type is not caught here and
            // fails the test too, so errors of the JSON library have to arrive as the reader's own
            // Error.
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
    const struct {
        const char* name;
        std::string json;
        rkRunCompletion completion;
        std::uint32_t secondsRun;
    } cases[] = {
        {"a complete test", rkSampleThroughputJson(plain), rkRunCompletion::complete, 5},
        {"a test stopped in its timed phase", rkSampleThroughputJson(stopped), rkRunCompletion::complete, 5},
        {"a recording check", rkSampleRecordingJson(plain, 0, false), rkRunCompletion::complete, 5},
        {"a test stopped before its timed phase", rkSampleThroughputJson(stoppedFirst), rkRunCompletion::aborted, 0},
        {"a failed validation", rkSampleThroughputJson(failed), rkRunCompletion::failedBeforeTimedPhase, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json report = nlohmann::json::parse(c.json);
        // Turns a current report into the previous layout. With both fields gone, the test stopped
        // after 3 seconds can't be told from a full one, so it is expected as complete with 5
        // seconds.
        report["schemaVersion"] = 2;
        report.erase("outcome");
        report.erase("secondsRun");
        const rkReadReport read = rkReportReader::read(report.dump());
        EXPECT_EQ(read.record.completion(), c.completion);
        EXPECT_EQ(read.record.secondsRun(), c.secondsRun);
        const nlohmann::json again = nlohmann::json::parse(read.json());
        EXPECT_EQ(again["schemaVersion"], 3) << "written again in this build's layout";
        EXPECT_EQ(again["outcome"], rkRunCompletionText::of(c.completion));
    }
}

TEST(rkReportOrigin, TheStartIsLocalTimeWithItsOffsetAndReadsBack)
{
    // The sign covers hours and minutes together: -210 is -(3 h 30 min), thus -03:30, and 345 is 5
    // h 45 min.
    const struct {
        int offset;
        const char* text;
    } cases[] = {{60, "2026-12-16T22:15:03.250+01:00"},
                 {-210, "2026-12-16T22:15:03.250-03:30"},
                 {0, "2026-12-16T22:15:03.250+00:00"},
                 {345, "2026-12-16T22:15:03.250+05:45"}};
    for (const auto& c : cases) {
        const rkPlatformClock::LocalTime t{2026, 12, 3, 16, 22, 15, 3, 250, c.offset};
        EXPECT_EQ(rkReportOrigin::isoTime(t), c.text);
        // Starts at zero, so the weekday checked below must have been worked out from the date;
        // the text does not carry it.
        rkPlatformClock::LocalTime back{};
        ASSERT_TRUE(rkReportOrigin::parseIsoTime(c.text, back)) << c.text;
        EXPECT_EQ(rkReportOrigin::isoTime(back), c.text);
        EXPECT_EQ(back.dayOfWeek, 3) << "16 December 2026 is a Wednesday";
    }
    // Each text breaks one rule: an offset given as Z, no milliseconds, a day February does not
    // have, hour 24, a space in place of the T, and no text at all.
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
        const rkPlatformClock::CalendarTime before = rkPlatformClock::calendarNow();
        const rkPlatformClock::LocalTime now = rkPlatformClock::localNow();
        const rkPlatformClock::CalendarTime after = rkPlatformClock::calendarNow();
        // With both UTC readings in one minute, the local reading between them belongs to it too,
        // and whole minutes can be compared. Otherwise the attempt tells nothing and is repeated.
        if (before.seconds / 60 != after.seconds / 60) continue;
        constexpr long long kDay = 24 * 60;
        // Works on minutes of the day, as local time and UTC can fall on different dates, and adds
        // kDay because % keeps a negative sign in C++. Local 23:30 against UTC 03:00 gives 1410 -
        // 180 = 1230, and an offset of -210 becomes 1230 in the same way.
        const long long difference = ((now.hour * 60LL + now.minute - before.seconds / 60 % kDay) % kDay + kDay) % kDay;
        EXPECT_EQ(difference, (now.utcOffsetMinutes % kDay + kDay) % kDay);
        EXPECT_GT(now.utcOffsetMinutes, -kDay);
        EXPECT_LT(now.utcOffsetMinutes, kDay);
        return;
    }
    ADD_FAILURE() << "three readings each crossed a minute";
}
