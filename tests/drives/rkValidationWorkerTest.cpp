/*
 * Runs a validation worker, mostly on temporary folders, and checks the sequence of reports it
 * sends. A test fills the plan, starts a worker on its settings and lets a recorder build a Report
 * from the worker's state as each code arrives. The stages run from 0 at the start through
 * removal, space check and read data to 4 at the finish, and one stage goes over the configured
 * drives before the next begins. Later tests cover stopping, a plan changed after construction,
 * and the real pauses.
 */
#include "drives/rkValidationWorker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "drives/rkTestMode.h"
#if !defined(_WIN32)
#include "support/rkFileSizeLimit.h"
#endif
#include "support/rkReportRecorder.h"
#include "support/rkTestFolder.h"

namespace fs = std::filesystem;
using Worker = rkValidationWorker;

namespace {

// One report as the tests compare it. Equality covers all five fields, and error defaults to
// empty, so an expected value written without it also demands that no error text was given.
struct Report {
    int code;
    int stage;
    std::string drive;
    std::string space;
    std::string error = {};
    bool operator==(const Report&) const = default;
};

// Lets a failed comparison print the fields; it stands in the same namespace as Report so that the
// test library finds it.
std::ostream& operator<<(std::ostream& out, const Report& r)
{
    return out << "{" << r.code << ", stage " << r.stage << ", '" << r.drive << "', '" << r.space << "', '" << r.error
               << "'}";
}

// Replaces the worker's pauses, which otherwise add up to seconds, by none.
const Worker::Pauses kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                               std::chrono::milliseconds(0)};

class ValidationTest : public ::testing::Test {
protected:
    // Adds a slot to the plan; a free slot keeps its name like a removed drive's.
    void addSlot(const std::string& root, bool configured = true, bool ignored = false, std::uint32_t cameras = 1)
    {
        plan.emplace_back();
        plan.back().applySettings(root, cameras, 32, ignored);
        // Freed after the settings are in, so the slot still names a drive that the worker must
        // pass over.
        if (!configured) plan.back().markFree();
    }

    std::vector<Report> validate(rkTestMode mode, Worker::Pauses pauses = kNoPauses)
    {
        Worker worker(rkTestSettings{plan, 1, mode}, pauses);
        // Only the code comes with a report; the other fields are read from the worker through a
        // reference, so the worker has to outlive the recorder.
        rkReportRecorder<Report> recorder([&](int code) {
            return Report{code, worker.stage(), worker.driveName(), worker.spaceText(), worker.errorText()};
        });
        worker.start(recorder.channel());
        // An EXPECT, since a function that returns a value cannot use the ASSERT macros; the
        // records so far are returned either way.
        EXPECT_TRUE(recorder.runUntil([&] { return !worker.isRunning(); }));
        return recorder.records;
    }

    static std::string space(const std::string& text) { return text.substr(0, text.find(',')); }

    std::vector<rkDriveConfig> plan;
};

}  // namespace

TEST_F(ValidationTest, AWriteTestOfTwoDrivesReportsEachStepInOrder)
{
    rkTestFolder first, second;
    addSlot(first.root());
    addSlot(second.root());
    fs::create_directories(first.path() / "KorvelRecordingTest/VideoStreams2Write/old");

    const std::vector<Report> reports = validate(rkTestMode::write);
    // One start, two removals, two reports per drive for the space check and one finish make 8; a
    // write test reports no stage 3.
    ASSERT_EQ(reports.size(), 8u);
    const std::pair<int, std::string> expected[] = {
        {0, ""},           {1, first.root()},  {1, second.root()}, {2, first.root()},
        {2, first.root()}, {2, second.root()}, {2, second.root()}, {4, ""}};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].code, Worker::kProgress) << i;
        EXPECT_EQ(reports[i].stage, expected[i].first) << i;
        EXPECT_EQ(reports[i].drive, expected[i].second) << i;
    }
    EXPECT_EQ(reports[3].space, "") << "before the check the space text is empty";
    EXPECT_EQ(reports[4].space.rfind("Available Space=", 0), 0u) << reports[4].space;
    EXPECT_NE(reports[4].space.find("MB, Required Space=2048.258MB"), std::string::npos) << reports[4].space;
    EXPECT_FALSE(fs::exists(first.path() / "KorvelRecordingTest")) << "old test data is removed";
}

TEST_F(ValidationTest, AReadTestWritesReadDataForEveryDriveIgnoredOrNot)
{
    rkTestFolder first, second;
    addSlot(first.root());
    addSlot(second.root(), true, /*ignored*/ true);
    const std::vector<Report> reports = validate(rkTestMode::read);
    // Two more than for a write test, one report of stage 3 per drive: 1 + 2 + 4 + 2 + 1.
    ASSERT_EQ(reports.size(), 10u);
    EXPECT_EQ(reports[6].space.substr(reports[6].space.find("Required")), "Required Space=0.000MB")
        << "an ignored drive needs no space";
    EXPECT_EQ(reports[7], (Report{Worker::kProgress, 3, first.root(), ""}));
    EXPECT_EQ(reports[8], (Report{Worker::kProgress, 3, second.root(), ""}));
    EXPECT_EQ(reports[9], (Report{Worker::kProgress, 4, "", ""}));
    for (const auto* drive : {&first, &second})
        EXPECT_EQ(
            fs::file_size(drive->path() /
                          "KorvelRecordingTest/VideoStreams2Read/VC_Cam000_TestR/2010/01/01/00/2010010100_00.vit"),
            1500u * 173);
}

TEST_F(ValidationTest, TooLittleSpaceOnTheSecondDriveEndsTheValidationThere)
{
    rkTestFolder first;
    addSlot(first.root());
    // A missing folder passes the removal stage, as nothing is there to delete, so this drive
    // fails only at the space check, with 0.000 MB available.
    addSlot("/no/such/drive/");
    const std::vector<Report> reports = validate(rkTestMode::read);
    ASSERT_EQ(reports.size(), 7u);  // start, two removals, one drive checked, the other checked and failed
    const Report& last = reports.back();
    EXPECT_EQ(last.code, Worker::kFailed);
    EXPECT_EQ(last.stage, 2);
    EXPECT_EQ(last.drive, "/no/such/drive/");
    EXPECT_EQ(last.space, "Available Space=0.000MB, Required Space=2048.258MB");
    EXPECT_FALSE(fs::exists(first.path() / "KorvelRecordingTest")) << "no read data was written";
}

TEST_F(ValidationTest, AFreeSlotIsPassedOverInEveryStage)
{
    rkTestFolder first, removed, last;
    addSlot(first.root());
    addSlot(removed.root(), /*configured*/ false);
    addSlot(last.root());
    // The folder exists, so its survival shows that the worker went by the slot's state and not by
    // its name.
    fs::create_directories(removed.path() / "KorvelRecordingTest");
    const std::vector<Report> reports = validate(rkTestMode::read);
    ASSERT_EQ(reports.size(), 10u);
    for (const auto& report : reports) EXPECT_NE(report.drive, removed.root());
    EXPECT_EQ(reports[1].drive, first.root());
    EXPECT_EQ(reports[2].drive, last.root());
    EXPECT_TRUE(fs::exists(removed.path() / "KorvelRecordingTest")) << "its drive is not cleaned";
}

#if !defined(_WIN32)  // the file-size limit is POSIX's
TEST_F(ValidationTest, AFailedWriteOfReadDataIsAnErrorReport)
{
    rkTestFolder drive;
    addSlot(drive.root());
    std::vector<Report> reports;
    {
        // The read-test file is larger than this: its writes fail as on a failing drive.
        rkFileSizeLimit limit(4096);
        reports = validate(rkTestMode::read);
    }
    ASSERT_FALSE(reports.empty());
    // The error report tells the step and the drive it happened on, and what the system said.
    const Report& error = reports.back();
    // The error text is compared with itself here, which leaves it out of this check; the next one
    // accepts either of two wordings.
    EXPECT_EQ(error, (Report{Worker::kError, 3, drive.root(), "", error.error}));
    // A write that crosses the limit is cut short, and the one after it refused.
    EXPECT_TRUE(error.error == "File too large" || error.error == "No space left on device") << error.error;
    EXPECT_EQ(reports[reports.size() - 2].stage, 3);
}
#endif

TEST_F(ValidationTest, StopWhileTheWorkerPausesEndsItWithoutAbandoning)
{
    rkTestFolder drive;
    addSlot(drive.root());
    Worker worker(rkTestSettings{plan, 1, rkTestMode::write});  // the real pauses
    rkReportRecorder<Report> recorder([&](int code) {
        return Report{code, worker.stage(), worker.driveName(), worker.spaceText()};
    });
    worker.start(recorder.channel());
    // Start, removal and the two space reports make four, so the stop arrives during the pause
    // after the check.
    ASSERT_TRUE(recorder.runUntil([&] { return recorder.records.size() == 4; }));  // space known; 2 s pause
    recorder.channel()->close();  // the receiver is gone, as when a dialog has closed
    EXPECT_EQ(worker.stopWorker(), rkPlatformThread::StopResult::ended);
    EXPECT_FALSE(worker.isRunning());
    // Read from the worker itself, since the recorder's channel was closed before the stop.
    EXPECT_EQ(worker.stage(), Worker::kStageFinish) << "the worker still sends its finish report";
}

TEST_F(ValidationTest, StopBeforeAnyWorkerExistsDoesNothing)
{
    addSlot("/no/such/drive/");
    // Constructing the worker starts no thread, so a stop finds nothing to wait for and answers
    // idle.
    Worker worker(rkTestSettings{plan, 1, rkTestMode::write});
    EXPECT_EQ(worker.stopWorker(), rkPlatformThread::StopResult::idle);
}

TEST_F(ValidationTest, TheWorkerIsIndependentOfThePlanItWasGiven)
{
    rkTestFolder drive;
    addSlot(drive.root());
    Worker worker(rkTestSettings{plan, 1, rkTestMode::read}, kNoPauses);
    plan.clear();  // the plan changes after the worker took its copy
    rkReportRecorder<Report> recorder([&](int code) {
        return Report{code, worker.stage(), worker.driveName(), worker.spaceText()};
    });
    worker.start(recorder.channel());
    ASSERT_TRUE(recorder.runUntil([&] { return !worker.isRunning(); }));
    EXPECT_EQ(recorder.records.back(), (Report{Worker::kProgress, 4, "", ""}));
}

// At the real pace: one drive, write test, 1 + 2 + 1 seconds of pauses.
TEST_F(ValidationTest, RealPausesStillEndInSuccess)
{
    rkTestFolder drive;
    addSlot(drive.root());
    // The empty braces give the pauses their default values, the real ones.
    const std::vector<Report> reports = validate(rkTestMode::write, {});
    // One start, one removal, two reports for the space check and one finish.
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports.back(), (Report{Worker::kProgress, 4, "", ""}));
}
