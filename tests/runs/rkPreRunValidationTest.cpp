/*
 * Runs the preparation of a drive from start to end and compares the receiver's events, in order,
 * with the expected ones. Building a Steps object does all the work: it plans one drive, runs the
 * preparation and keeps the outcome, the run record and the events for the test to read. The
 * passing and the failing run share their first events up to the space check; the frozen drive
 * stalls before that. The space figures depend on the machine, so those lines are checked by their
 * beginning only.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drives/rkDriveLocks.h"
#include "drives/rkTestPlan.h"
#include "rkPreRunRecorder.h"
#include "runs/rkPreRun.h"
#include "runs/rkRunRecord.h"
#include "support/rkTestFolder.h"
#if !defined(_WIN32)
#include "support/rkTestFrozenDrive.h"
#endif

namespace fs = std::filesystem;

// The steps before the timed phase as a front end sees them through its receiver: a real drive
// (a temporary folder, a frozen ext4), the real worker on its own thread.

namespace {

// No disk is asked: every drive has no health data.
const rkSmartctlCall kNoSmartctl = [](const std::vector<std::string>&) { return std::optional<std::string>(); };

// The constructor returns only when the preparation has ended, so a test reads finished results.
// The defaults ask for very little: one camera at 32 kbps for 60 s is 240 kB, which leaves the 2
// GB buffer as nearly all of the space needed.
struct Steps {
    explicit Steps(const std::string& root, std::uint32_t cameras = 1, std::uint32_t bitrateKbps = 32,
                   std::uint32_t minutes = 1)
        : plan(1), record(rkTestMode::write, minutes, minutes * 60)
    {
        plan[0].applySettings(root, cameras, bitrateKbps, false);
        const rkTestSettings settings{plan, minutes, rkTestMode::write};
        // The members used here are declared ahead of the result and are complete before the
        // constructor's body runs. The validation pauses are switched off so that the tests do not
        // wait for them.
        prepared =
            rkPreRun::prepareDrives({}, settings, locks, record, receiver, rkValidationPauses::none(), kNoSmartctl);
    }

    std::vector<rkDriveConfig> plan;
    std::shared_ptr<rkDriveLocks> locks = std::make_shared<rkDriveLocks>();
    rkRunRecord record;
    rkPreRunRecorder receiver;
    rkPreRun::Prepared prepared;
};

// The receiver records a line whenever its text changes, so a step appears twice: with trailing
// dots while it runs and without them once it is done.
std::vector<std::string> upToTheSpaceCheck(const std::string& root)
{
    return {"progress: Validating selected drives for the test. Please wait...",
            "progress: Deleting data from previous tests...",
            "progress: Processing drive: <" + root + ">",
            "progress: Deleting data from previous tests",
            "progress: Processing completed",
            "progress: Checking available storage space (Including 2GB buffer space)...",
            "progress: Processing drive: <" + root + ">"};
}

}  // namespace

TEST(rkPreRunValidation, APassingValidationToldStepByStepThenTheHealth)
{
    rkTestFolder drive;
    fs::create_directories(drive.path() / "KorvelRecordingTest" / "VideoStreams2Write");
    // Old test data that the removal step must delete; its absence is checked at the end.
    writeWholeFile(drive.path() / "KorvelRecordingTest" / "VideoStreams2Write" / "old.vit", "old");
    const std::string root = drive.root();
    Steps steps(root);
    ASSERT_EQ(steps.prepared.validation, rkPreRunOutcome::succeeded) << steps.prepared.failure.result;
    std::vector<std::string> expected = upToTheSpaceCheck(root);
    const std::vector<std::string> after = {"space: " + root + " enough",
                                            "progress: Validating selected drives for the test.",
                                            "progress: Checking available storage space (Including 2GB buffer space)",
                                            "progress: Processing completed",
                                            "progress: Creating dummy data for read test",
                                            "progress: Processing completed",
                                            "progress: Finishing...",
                                            "Health of <" + root + ">: <no health data>"};
    // The space line between them holds this machine's figures.
    ASSERT_EQ(steps.receiver.events.size(), expected.size() + 1 + after.size());
    // The size was asserted first, so this index exists. The line is checked by its beginning and
    // then taken out, which lets the rest be compared as one exact list.
    EXPECT_EQ(steps.receiver.events[expected.size()].rfind("progress: Available Space=", 0), 0u);
    steps.receiver.events.erase(steps.receiver.events.begin() + static_cast<std::ptrdiff_t>(expected.size()));
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(steps.receiver.events, expected);
    EXPECT_FALSE(fs::exists(drive.path() / "KorvelRecordingTest" / "VideoStreams2Write" / "old.vit"));
    // The validation also leaves its result in the run record, with one entry for the one drive.
    ASSERT_EQ(steps.record.validation().size(), 1u);
    EXPECT_EQ(steps.record.validation()[0].drive, root);
    EXPECT_TRUE(steps.prepared.failure.result.empty());
    EXPECT_TRUE(steps.prepared.silentDrives().empty());
}

TEST(rkPreRunValidation, AFailingValidationEndsWithTheFailureAndNoHealthRead)
{
    rkTestFolder drive;
    const std::string root = drive.root();
    // No drive here holds an hour of the most cameras at the highest bitrate.
    Steps steps(root, rkDriveConfig::kMaxCameras, rkDriveConfig::kMaxBitrateKbps, 60);
    ASSERT_EQ(steps.prepared.validation, rkPreRunOutcome::failed);
    const rkPreRunFailure& failure = steps.prepared.failure;
    EXPECT_EQ(failure.drive, root);
    EXPECT_EQ(failure.reason.rfind("insufficient storage space: ", 0), 0u) << failure.reason;
    EXPECT_EQ(failure.result, "Error. Unable to complete the validation: " + root + ": " + failure.reason);
    // The drive did answer and is merely too small, which sets this failure apart from a stall.
    EXPECT_FALSE(failure.hangs);
    std::vector<std::string> expected = upToTheSpaceCheck(root);
    expected.push_back("progress: Error. Insufficient storage space on drive: <" + root + ">");
    const auto& events = steps.receiver.events;
    // Four events follow the shared ones and the error line: the space figures, the closing
    // failure line, the space verdict and the failure itself. The assertion stops the test before
    // the indexes below could run past the end.
    ASSERT_EQ(events.size(), expected.size() + 4) << testing::PrintToString(events);
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    EXPECT_EQ(events[expected.size()].rfind("progress: Available Space=", 0), 0u);
    EXPECT_EQ(events[expected.size() + 1], "progress: " + std::string(rkValidationLines::kFailed));
    EXPECT_EQ(events[expected.size() + 2], "space: " + root + " too little");
    EXPECT_EQ(events[expected.size() + 3], "failure: " + failure.result) << "the failure comes last; no health read";
}

#if !defined(_WIN32)
// A frozen file system takes reads but holds every change; old test data makes the removal the
// first step that waits on it.
TEST(rkPreRunValidation, ADriveThatStopsAnsweringIsAStallNamingTheDriveAndTheStep)
{
    rkTestFrozenDrive drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    fs::create_directories(drive.path() / "KorvelRecordingTest" / "VideoStreams2Write");
    // Written before the freeze, since the frozen file system would hold this change as well.
    writeWholeFile(drive.path() / "KorvelRecordingTest" / "VideoStreams2Write" / "old.vit", "old");
    ASSERT_TRUE(drive.freeze());
    const std::string root = drive.root();
    // Built inside the thread, because the constructor blocks for as long as the preparation runs.
    // The test reads it only after the join; until then it looks at the atomic flag alone.
    std::unique_ptr<Steps> steps;
    std::atomic<bool> ended{false};
    std::thread thread([&] {
        steps = std::make_unique<Steps>(root);
        ended.store(true);
    });
    // The steps give up on the drive while it is still frozen; the worker they leave waits in the
    // kernel until the thaw.
    const bool endedFrozen = waitUntil([&] { return ended.load(); });
    drive.thaw();
    thread.join();
    ASSERT_TRUE(endedFrozen) << "the steps waited for the drive";
    ASSERT_EQ(steps->prepared.validation, rkPreRunOutcome::failed);
    const rkPreRunFailure& failure = steps->prepared.failure;
    EXPECT_EQ(failure.drive, root);
    EXPECT_TRUE(failure.hangs);
    // A drive that hangs is also listed as silent, unlike the one that passed above.
    EXPECT_EQ(steps->prepared.silentDrives(), std::vector<std::string>{root});
    EXPECT_EQ(failure.result, "Error. The drive does not answer: " + root +
                                  " (deleting data from previous tests; no progress for 5 s)");
    // The stall follows directly on the drive whose old data was being deleted: no space check, no
    // separate failure event and no health line come after it.
    const std::vector<std::string> expected = {"progress: Validating selected drives for the test. Please wait...",
                                               "progress: Deleting data from previous tests...",
                                               "progress: Processing drive: <" + root + ">",
                                               "stall: " + failure.result};
    EXPECT_EQ(steps->receiver.events, expected);
}
#endif
