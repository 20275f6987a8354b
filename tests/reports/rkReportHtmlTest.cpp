/*
 * Builds run records by hand or from short real runs, renders them with rkReportHtml::page() and
 * reads the page back as XML through XPath, so that escaping is undone before a value is compared.
 * Where measured figures matter, the page is held against the JSON report of the same record
 * rather than against fixed numbers. A record is filled in the order of a test: validation
 * figures, the plan, then samples and the end of the run. The rkPlan has to outlive the run whose
 * settings point into it.
 */
#include "reports/rkReportHtml.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "drives/rkStorageSpace.h"
#include "drives/rkTestMode.h"
#include "reports/rkReportJson.h"
#include "runs/rkRunRecord.h"
#include "support/rkHtmlPage.h"
#include "support/rkReportAgreement.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;

namespace {

// The fields run year, month, weekday, day, then the time of day: 1 May 2024 was a Wednesday,
// hence the 3 before the 1. The header test expects this as 2024-05-01 14:03:07, and a fixed start
// keeps that text the same on any day.
rkRunRecord::Stamp stampOf(const std::string& hostName)
{
    return {"1.0.0.1", hostName, {2024, 5, 3, 1, 14, 3, 7, 0}};
}

// A plan whose slots never move: streams keep pointers into them.
class rkPlan {
public:
    // Eight slots are the limit: a ninth add() would make the vector move its elements, and the
    // references from add(), the spans from drives() and a run's pointers would dangle.
    rkPlan() { slots_.reserve(8); }
    rkDriveConfig& add(const std::string& root, std::uint32_t cameras, std::uint32_t kbps, bool ignored = false)
    {
        slots_.emplace_back();
        slots_.back().applySettings(root, cameras, kbps, ignored);
        return slots_.back();
    }
    std::span<rkDriveConfig> drives() { return slots_; }

private:
    std::vector<rkDriveConfig> slots_;
};

// The figures a validation records for each configured drive, as the worker finds them.
void recordValidation(rkRunRecord& record, rkPlan& plan, std::uint32_t minutes, rkTestMode mode)
{
    for (const rkDriveConfig& config : plan.drives()) {
        double required = 0.0, available = 0.0;
        rkStorageSpace::checkStorageSpace(config, minutes, mode, required, available);
        record.addValidation(config.driveNameText(), available, required);
    }
}

// A timed test of `seconds` with a sample each second but the last, as the front ends run it.
void runFor(rkThroughputRun& run, rkRunRecord& record, std::uint32_t seconds)
{
    run.setDurationSeconds(seconds);
    run.start();
    for (std::uint32_t tick = 1; tick < seconds; ++tick) {
        // Ticks are reckoned from the start of the run, not from the tick before, so time lost in
        // sampling does not add up. With 3 seconds there are samples at 1 and 2; the end of the
        // run supplies the third.
        std::this_thread::sleep_until(run.startedAt() + std::chrono::seconds(tick));
        record.addSamples(run.sampleRows());
        run.showProgress();
    }
    std::this_thread::sleep_until(run.startedAt() + std::chrono::seconds(seconds));
    // The false marks a run that reached its end; a stopped one passes true. The record takes the
    // run over once it is finished and judged.
    run.finishTest(false);
    record.finishRun(run);
}

}  // namespace

TEST(rkReportHtml, EveryFigureOfARealRunIsTheOneItsJsonReportHolds)
{
    rkTestFolder a, b, c;
    rkPlan plan;
    plan.add(a.root(), 2, 64);
    plan.add(b.root(), 1, 32, /*ignored*/ true);
    plan.add(c.root(), 9999, 102400);  // needs far more than any disk gives
    rkRunRecord record(rkTestMode::write, 1, 3);
    recordValidation(record, plan, 1, rkTestMode::write);
    record.notePlan(plan.drives());
    rkThroughputRun run(rkTestSettings{plan.drives(), 1, rkTestMode::write});
    runFor(run, record, 3);

    const nlohmann::json report = nlohmann::json::parse(rkReportJson::text(record));
    const rkHtmlPage page(rkReportHtml::page(record));
    EXPECT_EQ(rkPageDisagreements(page, report), std::vector<std::string>{});

    // The ignored drive is absent from the JSON but keeps its number on the page, so drives[1]
    // here is the section drive-3 there.
    ASSERT_EQ(report["drives"].size(), 2u);
    EXPECT_EQ(report["drives"][0]["write"]["verdict"], "OK");
    EXPECT_EQ(report["drives"][1]["write"]["verdict"], "Problem");
    EXPECT_EQ(report["drives"][0]["write"]["samples"].size(), 3u) << "two ticks and the judged end";
    EXPECT_EQ(page.text("//h:p[@id='verdict']/@class"), "verdict problem");
    EXPECT_EQ(page.text("//h:section[@id='drive-3']//h:td[@class='result']/h:span/@class"), "badge problem");
    EXPECT_EQ(page.text("//h:section[@id='drive-1']//h:td[@class='result']/h:span/@class"), "badge ok");
    EXPECT_EQ(page.nodes("//h:section[@id='drive-2']//h:section").size(), 0u) << "an ignored drive has no chart";
    EXPECT_NE(page.text("//h:section[@id='drive-1']//h:td[@class='file-system']"), "unknown");
}

// Whatever bytes a folder name, a host name or a failure's reason hold, the page stays
// well-formed, shows them as text (never as markup), and shows what is not UTF-8 as U+FFFD
// beside the exact bytes.
TEST(rkReportHtml, OutsideTextIsShownAsTextWhateverItsBytes)
{
    struct Case {
        const char* why;
        std::string text;
        std::string shown;
    };
    const std::string fffd = "\xef\xbf\xbd";
    // Malformed UTF-8 is replaced byte by byte: the overlong pair gives two marks, the encoded
    // surrogate three, and a sequence cut off after two bytes gives two. A well-encoded character
    // that the page does not show, the non-character or the C1 control, gives one. The controls of
    // the last row come out as one three-byte character each.
    const Case cases[] = {
        // A name holds no '/', so no element here is ever closed.
        {"markup", "<b>x & <script>alert(1)<img src=x>", "<b>x & <script>alert(1)<img src=x>"},
        {"quotes", "say \"hi\" 'there'", "say \"hi\" 'there'"},
        {"a reference as text", "&amp; &#60;", "&amp; &#60;"},
        {"the end of a CDATA section", "a]]>b", "a]]>b"},
        {"UTF-8", "caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x93\xb9", "caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x93\xb9"},
        {"bytes that are not UTF-8", "raw\xff\xfe-\xe6\x97", "raw" + fffd + fffd + "-" + fffd + fffd},
        {"overlong, surrogate, non-character, C1 control", "o\xc0\xaf s\xed\xa0\x80 n\xef\xbf\xbe c\xc2\x85",
         "o" + fffd + fffd + " s" + fffd + fffd + fffd + " n" + fffd + " c" + fffd},
        {"controls", "tab\tnew\nline\rcr\x01\x1b\x7f",
         "tab\xe2\x90\x89new\xe2\x90\x8aline\xe2\x90\x8d"
         "cr\xe2\x90\x81\xe2\x90\x9b\xe2\x90\xa1"},
    };
    rkTestFolder parent;
    for (const Case& c : cases) {
        // The odd text goes in by three doors: as a real folder's name, as the host name and as
        // the failure's reason. Creating the folder shows that a drive's path can really have such
        // a name.
        const fs::path folder = parent.path() / c.text;
        ASSERT_TRUE(fs::create_directory(folder)) << c.why;
        const std::string root = folder.string() + "/";
        const std::string shownRoot = parent.path().string() + "/" + c.shown + "/";
        rkPlan plan;
        plan.add(root, 1, 32);
        rkRunRecord record(rkTestMode::write, 1, 60, stampOf(c.text));
        record.notePlan(plan.drives());
        rkThroughputRun::Row row;
        row.srNo = 1;
        row.drive = root;
        row.cameras = 1;
        row.bitrateKbps = 32;
        row.expectedMBps = 0.004;
        row.write = {true, 0.5, 0.25, false, 0.1, c.text};
        record.addSamples({row});
        record.finishRun({row}, "Processing Complete", "100% complete.",
                         "Insufficient throughput detected for one or more drives");

        const rkHtmlPage page(rkReportHtml::page(record));
        ASSERT_TRUE(page.wellFormed()) << c.why << ": " << page.error();
        EXPECT_EQ(page.text("//h:section[@id='drive-1']/h:h2/h:span[@class='name']"), shownRoot) << c.why;
        EXPECT_EQ(page.text("//h:table[@class='plan']//h:td[@class='drive']/h:span[@class='name']"), shownRoot)
            << c.why;
        EXPECT_EQ(page.text("//h:td[@class='host']"), c.shown) << c.why;
        EXPECT_EQ(page.text("//h:section[@id='drive-1']//h:td[@class='reason']"), c.shown) << c.why;
        EXPECT_EQ(page.text("//h:table[@class='summary']//h:td[@class='reason']"), c.shown) << c.why;
        EXPECT_EQ(page.text("//h:table[@class='summary']//h:td[@class='drive']/h:span[@class='name']"), shownRoot)
            << c.why;
        EXPECT_EQ(page.text("//s:svg/@aria-label"), "Write rate of " + shownRoot) << c.why;
        // Had a name been taken as markup, its tags would turn up as elements. Scripts are looked
        // for in the SVG namespace too, as the chart carries the name in its label.
        EXPECT_EQ(page.nodes("//h:b | //h:script | //h:img | //s:script").size(), 0u) << c.why;
        // Neither byte can occur in valid UTF-8, and both malformed cases in the table hold one of
        // them. A new malformed case without either would be expected to show no bytes. The
        // controls case counts as UTF-8: its characters are replaced, yet no exact bytes are
        // shown.
        const bool utf8 = c.text.find('\xff') == std::string::npos && c.text.find('\xc0') == std::string::npos;
        const std::string bytes = page.text("//h:section[@id='drive-1']/h:h2/h:span[@class='bytes']");
        if (utf8) {
            EXPECT_EQ(bytes, "<none>") << c.why;
        } else {
            std::string hex;
            // The whole root is spelled out, not just the odd part, two digits a byte with the
            // high half first: '/' gives 2f. The loop variable is unsigned because a negative char
            // would index before the digits.
            for (const unsigned char b : root) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 0xf];
            EXPECT_EQ(bytes, "bytes: " + hex) << c.why;
        }
    }
}

TEST(rkReportHtml, TheHeaderTellsToolHostTimeModeAndLength)
{
    // The 5 is the planned minutes and the 20 the seconds of the test; the two differ, so the
    // duration line has to name both. No run is added to the record, so the header does not depend
    // on one.
    rkRunRecord record(rkTestMode::writeAndRead, 5, 20, stampOf("recorder-7"));
    const rkHtmlPage page(rkReportHtml::page(record));
    ASSERT_TRUE(page.wellFormed()) << page.error();
    EXPECT_EQ(page.text("//h:td[@class='tool']"), "Korvel Storage Throughput Test 1.0.0.1");
    EXPECT_EQ(page.text("//h:td[@class='host']"), "recorder-7");
    EXPECT_EQ(page.text("//h:td[@class='started']"), "2024-05-01 14:03:07");
    EXPECT_EQ(page.text("//h:td[@class='mode']"), "Write and read test");
    EXPECT_EQ(page.text("//h:td[@class='duration']"), "20 s (a short check; space planned for 5 minutes)");
    EXPECT_EQ(page.text("/h:html/h:head/h:title"), "Storage throughput test, recorder-7, 2024-05-01 14:03:07");
}

// However little a test measured, the page is whole: its overall verdict in words and colour with
// the result beside it, each drive's section, and a chart (dots for a single second) where a
// direction was measured.
TEST(rkReportHtml, ATestThatMeasuredLittleOrNothingStillGivesAWholePage)
{
    struct Case {
        const char* why;
        std::function<void(rkRunRecord&, rkPlan&)> end;
        std::string verdictClass;
        std::string verdict;
        // Beside the verdict; empty for the run's own result.
        std::string result;
        std::size_t charts;
        std::size_t dots;
        // The JSON's outcome, and what the page says under its verdict of a stop in the timed phase.
        std::string outcome;
        std::string stopped;
    };
    // Only the first row starts a run. Its single judged second makes one chart with two dots, and
    // the 60 in its verdict is the one planned minute. Its result is taken from the record, as it
    // depends on how far the stream got before the stop.
    const Case cases[] = {
        {"stopped at once",
         [](rkRunRecord& record, rkPlan& plan) {
             rkThroughputRun run(rkTestSettings{plan.drives(), 1, rkTestMode::write});
             run.start();
             run.finishTest(true);
             record.finishRun(run);
         },
         "verdict neutral", "Not proven: Stopped after 0 of 60 seconds: not proven", "", 1, 2, "aborted",
         "Stopped after 0 of 60 seconds: not proven"},
        {"validation failed",
         [](rkRunRecord& record, rkPlan&) {
             record.finishWithoutRun(
                 rkRunOutcome::failedValidation("Error. Unable to complete the validation. Please try again."));
         },
         "verdict problem", "Failed: Error. Unable to complete the validation. Please try again.",
         "Error. Unable to complete the validation. Please try again.", 0, 0, "failed before the timed phase",
         "<none>"},
        {"validation aborted", [](rkRunRecord& record, rkPlan&) { record.finishWithoutRun(rkRunOutcome::aborted()); },
         "verdict neutral", "Not proven: Stopped before the timed phase: not proven", "Processing Aborted", 0, 0,
         "aborted", "<none>"},
        {"not ended yet", [](rkRunRecord&, rkPlan&) {}, "verdict neutral", "Not proven: The test has not ended yet",
         "The test has not ended yet", 0, 0, "aborted", "<none>"},
    };
    for (const Case& c : cases) {
        rkTestFolder a, b;
        rkPlan plan;
        plan.add(a.root(), 1, 32);
        plan.add(b.root(), 1, 32, /*ignored*/ true);
        rkRunRecord record(rkTestMode::write, 1, 60, stampOf("host"));
        recordValidation(record, plan, 1, rkTestMode::write);
        record.notePlan(plan.drives());
        c.end(record, plan);

        const rkHtmlPage page(rkReportHtml::page(record));
        ASSERT_TRUE(page.wellFormed()) << c.why << ": " << page.error();
        const nlohmann::json report = nlohmann::json::parse(rkReportJson::text(record));
        EXPECT_EQ(page.text("//h:p[@id='verdict']/@class"), c.verdictClass) << c.why;
        // A drive's own problem follows the way the run ended (a stream stopped before it opened its
        // file, say).
        EXPECT_EQ(page.text("//h:p[@id='verdict']").rfind(c.verdict, 0), 0u)
            << c.why << ": " << page.text("//h:p[@id='verdict']");
        EXPECT_EQ(page.text("//h:span[@id='result']"), c.result.empty() ? record.result() : c.result) << c.why;
        // The padding with spaces finds drive as a whole class name, not as part of a longer one.
        // The ignored drive has a section too, hence two.
        EXPECT_EQ(page.nodes("//h:section[contains(concat(' ', @class, ' '), ' drive ')]").size(), 2u) << c.why;
        EXPECT_EQ(page.nodes("//s:svg").size(), c.charts) << c.why;
        EXPECT_EQ(page.nodes("//s:circle[@class='dot']").size(), c.dots) << c.why;
        EXPECT_EQ(report["outcome"], c.outcome) << c.why;
        EXPECT_EQ(page.text("//h:header/h:p[@id='stopped']"), c.stopped) << c.why;
        if (c.charts) {
            EXPECT_EQ(rkPageDisagreements(page, report), std::vector<std::string>{}) << c.why;
        }
    }
}

TEST(rkReportHtml, TheOfferedFileNameTellsHostAndTimeInSafeCharacters)
{
    // The second host loses its slashes, angle brackets, space and raw byte but keeps both dots,
    // and without a slash those dots lead nowhere. The time 14:03:07 is written without colons, as
    // 140307.
    const std::pair<std::string, std::string> cases[] = {
        {"recorder-7.site", "throughput-report-recorder-7.site-20240501-140307.html"},
        {"../<evil> host\xff/", "throughput-report-..evilhost-20240501-140307.html"},
        {"", "throughput-report-host-20240501-140307.html"},
    };
    for (const auto& [host, expected] : cases)
        EXPECT_EQ(rkReportHtml::fileName(rkRunRecord(rkTestMode::write, 1, 60, stampOf(host))), expected) << host;
}
