#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkLogicValidation.h"
#include "drives/rkDriveLocks.h"
#include "drives/rkTestMode.h"
#include "platform/rkPlatformBlockDevice.h"
#include "platform/rkPlatformVolume.h"
#include "runs/rkPreRunFill.h"
#include "rkListedDrives.h"
#include "rkRecordingView.h"
#if !defined(_WIN32)
#include "support/rkTestFrozenDrive.h"
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

namespace ids = rkIds::validation;

const rkValidationPauses kShortPauses{10ms, 10ms, 10ms, 10ms};
const std::vector<int> kLines = {ids::kHeader,        ids::kRemovalTitle,   ids::kRemovalDetail,
                                 ids::kSpaceTitle,    ids::kSpaceDetail,    ids::kInfo,
                                 ids::kReadDataTitle, ids::kReadDataDetail, ids::kFinish};

const std::string kH1 = "Validating selected drives for the test. Please wait...";
const std::string kH2 = "Validating selected drives for the test.";
const std::string kR2 = "Deleting data from previous tests";
const std::string kS1 = "Checking available storage space (Including 2GB buffer space)...";
const std::string kS2 = "Checking available storage space (Including 2GB buffer space)";
const std::string kD2 = "Creating dummy data for read test";
const std::string kC = "Processing completed";
const std::string kF = "Finishing...";
const std::string kE = "Error. Unable to complete the validation. Please try again.";
const std::string kAbort =
    "Confirmation: This will stop the validation and will stop the test.\nDo you want to continue?";

fs::path oldFile(const rkTestFolder& drive)
{
    return drive.path() / "KorvelRecordingTest" / "old.vit";
}

bool hasReadData(const rkTestFolder& drive)
{
    const fs::path folder = drive.path() / "KorvelRecordingTest" / "VideoStreams2Read";
    return fs::exists(folder) && !filesBelow(folder).empty();
}

// A validation of the plan over a recording view, opened and shown as its caller does.
struct Validation {
    Validation(std::vector<rkDriveConfig>& plan, rkTestMode mode, rkValidationPauses pauses = kShortPauses,
               rkValidationFigures* figures = nullptr)
        : logic(std::make_unique<rkLogicValidation>(view, view.poster(), rkTestSettings{plan, 1, mode}, pauses, nullptr,
                                                    figures))
    {
        view.attach(*logic);
        logic->onInit();
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        for (int id : kLines) texts.push_back(view.text(id));
        return texts;
    }

    rkRecordingView view;
    std::unique_ptr<rkLogicValidation> logic;
};

}  // namespace

TEST(rkLogicValidation, ASuccessfulValidationShowsEachStageAndEndsWithOk)
{
    for (const rkTestMode mode : {rkTestMode::write, rkTestMode::read}) {
        SCOPED_TRACE(static_cast<int>(mode));
        rkTestFolder a, b;
        for (const rkTestFolder* drive : {&a, &b}) writeWholeFile(oldFile(*drive), "earlier test");
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32), rkPlanSlot(b.root(), 1, 32)};
        Validation validation(plan, mode);
        EXPECT_EQ(validation.lines(), std::vector<std::string>(9, ""));
        EXPECT_FALSE(validation.logic->isWorkerRunning());

        validation.logic->onShown();
        std::vector<std::string> headers;
        ASSERT_TRUE(validation.view.deliverUntil([&] {
            headers.push_back(validation.view.text(ids::kHeader));
            return !validation.view.isOpen();
        }));
        EXPECT_EQ(validation.view.closed, std::vector<rkDialogResult>{rkDialogResult::ok});
        // The read-data lines read done in a write test too.
        EXPECT_EQ(validation.lines(), (std::vector<std::string>{kH2, kR2, kC, kS2, kC, "", kD2, kC, kF}));
        EXPECT_NE(std::find(headers.begin(), headers.end(), kH1), headers.end());
        EXPECT_TRUE(validation.view.asked.empty());
        EXPECT_FALSE(fs::exists(oldFile(a)) || fs::exists(oldFile(b)));
        EXPECT_EQ(hasReadData(a), mode == rkTestMode::read);
    }
}

// What the space check found on each drive is kept for the test's report, in the plan's order.
TEST(rkLogicValidation, EachDrivesSpaceFiguresAreKeptForTheReport)
{
    rkTestFolder a, b;
    std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32), rkPlanSlot(b.root(), 4, 2048)};
    rkValidationFigures figures;
    Validation validation(plan, rkTestMode::write, kShortPauses, &figures);
    validation.logic->onShown();
    ASSERT_TRUE(validation.view.deliverUntil([&] { return !validation.view.isOpen(); }));
    ASSERT_EQ(figures.space.size(), 2u);
    EXPECT_EQ(figures.space[0].drive, a.root());
    EXPECT_EQ(figures.space[1].drive, b.root());
    for (const auto& figure : figures.space) {
        EXPECT_GT(figure.requiredMB, 2048.0) << figure.drive << ": the test's data and the reserve";
        EXPECT_GT(figure.availableMB, figure.requiredMB) << figure.drive;
    }
    EXPECT_GT(figures.space[1].requiredMB, figures.space[0].requiredMB)
        << "more cameras at a higher rate need more room";
}

TEST(rkLogicValidation, AFailedDriveKeepsTheDialogOpenUntilAbortIsAnsweredYes)
{
    rkTestFolder a;
    // A root that does not exist has no free space at all.
    std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32), rkPlanSlot("/no/such/drive/", 1, 32)};
    Validation validation(plan, rkTestMode::read);
    validation.logic->onShown();
    ASSERT_TRUE(validation.view.deliverUntil([&] { return validation.view.text(ids::kFinish) == kE; }));
    ASSERT_TRUE(waitUntil([&] { return !validation.logic->isWorkerRunning(); }));
    const std::vector<std::string> lines = validation.lines();
    EXPECT_EQ(
        std::vector<std::string>(lines.begin(), lines.begin() + 5),
        (std::vector<std::string>{kH1, kR2, kC, kS1, "Error. Insufficient storage space on drive: /no/such/drive/"}));
    EXPECT_EQ(lines[5].rfind("Available Space=0.000MB, Required Space=", 0), 0u) << lines[5];
    EXPECT_TRUE(validation.view.isOpen());

    validation.logic->onCommand(rkIds::kCancel);
    EXPECT_TRUE(validation.view.isOpen());
    validation.view.answer(rkAnswer::yes);
    validation.logic->onCommand(rkIds::kCancel);
    EXPECT_EQ(validation.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
    EXPECT_EQ(validation.view.shown(), (std::vector<std::string>{kAbort, kAbort}));
    EXPECT_EQ(validation.view.asked[0].buttons, rkQuestionButtons::yesNo);
    EXPECT_FALSE(hasReadData(a));
}

// Esc, the close box and "Abort" all arrive as Cancel; no other command ends a validation.
TEST(rkLogicValidation, OnlyAbortAnsweredYesEndsARunningValidation)
{
    struct Case {
        int command;
        rkAnswer answer;
        std::vector<rkDialogResult> closed;
    };
    const Case cases[] = {
        {rkIds::kOk, rkAnswer::yes, {}},
        {rkIds::kCancel, rkAnswer::no, {}},
        {rkIds::kCancel, rkAnswer::yes, {rkDialogResult::cancel}},
    };
    for (const Case& c : cases) {
        rkTestFolder a;
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
        // The product's own pauses: the command comes while the worker sleeps after its removal step.
        Validation validation(plan, rkTestMode::write, {});
        validation.logic->onShown();
        ASSERT_TRUE(validation.view.deliverUntil([&] { return !validation.view.text(ids::kRemovalTitle).empty(); }));
        validation.view.answer(c.answer);
        validation.logic->onCommand(c.command);
        EXPECT_EQ(validation.view.closed, c.closed);
        EXPECT_EQ(validation.view.asked.size(), c.command == rkIds::kCancel ? 1u : 0u);
    }
}

// A finish report after the run has ended changes nothing: neither the lines nor the result.
TEST(rkLogicValidation, ReportsAfterTheEndChangeNothing)
{
    rkTestFolder a;
    std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
    Validation validation(plan, rkTestMode::write);
    validation.logic->onShown();
    ASSERT_TRUE(validation.view.deliverUntil([&] { return !validation.view.text(ids::kHeader).empty(); }));
    validation.view.answer(rkAnswer::yes);
    validation.logic->onCommand(rkIds::kCancel);
    const std::vector<std::string> linesAtTheEnd = validation.lines();

    // The worker goes on to its finish, which it reports into a closed channel.
    ASSERT_TRUE(validation.view.deliverUntil([&] { return !validation.logic->isWorkerRunning(); }));
    validation.view.deliver();
    EXPECT_EQ(validation.lines(), linesAtTheEnd);
    EXPECT_NE(validation.lines()[8], kF);
    EXPECT_EQ(validation.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
}

TEST(rkLogicValidation, AFinishDuringTheAbortQuestionWaitsForTheAnswer)
{
    struct Case {
        rkAnswer answer;
        rkDialogResult result;
    };
    for (const Case& c : {Case{rkAnswer::yes, rkDialogResult::cancel}, Case{rkAnswer::no, rkDialogResult::ok}}) {
        rkTestFolder a;
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
        Validation validation(plan, rkTestMode::write);
        bool finishShownWhileAsking = false;
        bool openWhileAsking = false;
        // Like a real box, the question lets reports in until it is answered: the worker's finish
        // and the health read after it.
        validation.view.whileAsking = [&](const rkQuestion&) {
            finishShownWhileAsking = validation.view.deliverUntil([&] {
                return validation.view.text(ids::kFinish) == kF &&
                       validation.view.text(ids::kHealth).rfind("Checking disk health: completed", 0) == 0;
            });
            openWhileAsking = validation.view.isOpen();
        };
        validation.logic->onShown();
        ASSERT_TRUE(validation.view.deliverUntil([&] { return !validation.view.text(ids::kHeader).empty(); }));
        validation.view.answer(c.answer);
        validation.logic->onCommand(rkIds::kCancel);
        EXPECT_TRUE(finishShownWhileAsking);
        EXPECT_TRUE(openWhileAsking);
        EXPECT_EQ(validation.view.closed, std::vector<rkDialogResult>{c.result});
    }
}

TEST(rkLogicValidation, DestroyingTheLogicStopsTheWorkerBeforeItsNextStage)
{
    rkTestFolder a;
    std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
    // The product's own pauses; the end comes right after the space check of a read test.
    Validation validation(plan, rkTestMode::read, {});
    validation.logic->onShown();
    ASSERT_TRUE(validation.view.deliverUntil([&] { return !validation.view.text(ids::kInfo).empty(); }));
    validation.view.answer(rkAnswer::yes);
    validation.logic->onCommand(rkIds::kCancel);
    EXPECT_TRUE(validation.logic->isWorkerRunning());
    validation.logic.reset();
    EXPECT_FALSE(hasReadData(a));
}

// After its finish report the worker only pauses and ends. The dialog that showed it goes at once
// and leaves it to that, holding no drive, so that the test behind it opens without waiting out
// the pause.
TEST(rkLogicValidation, AFinishedWorkerIsLeftToItsLastPauseHoldingNoDrive)
{
    rkTestFolder a;
    std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
    // Longer than a stop waits: a dialog that stopped this worker would have to give it up.
    const rkValidationPauses longLastPause{10ms, 10ms, 10ms, 2 * rkPlatformThread::kStopTimeout};
    Validation validation(plan, rkTestMode::write, longLastPause);
    validation.logic->onShown();
    ASSERT_TRUE(validation.view.deliverUntil([&] { return !validation.view.isOpen(); }));
    ASSERT_EQ(validation.view.closed, std::vector<rkDialogResult>{rkDialogResult::ok});
    EXPECT_TRUE(validation.logic->isWorkerRunning()) << "in its last pause";

    const int abandonedBefore = rkPlatformThread::abandonedStillRunning();
    validation.logic.reset();
    EXPECT_EQ(rkPlatformThread::abandonedStillRunning(), abandonedBefore) << "left to end, not given up";
    rkDriveLocks test;
    EXPECT_TRUE(test.lock(a.root())) << "the drive is free for the test";
}

// A worker that has not finished is stopped as before: nothing of it outlives its dialog.
TEST(rkLogicValidation, AnUnfinishedWorkerIsStoppedWithItsDialog)
{
    rkTestFolder a;
    std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
    const rkValidationPauses longFirstPause{2000ms, 10ms, 10ms, 10ms};
    Validation validation(plan, rkTestMode::write, longFirstPause);
    validation.logic->onShown();
    ASSERT_TRUE(validation.view.deliverUntil([&] { return validation.view.text(ids::kRemovalDetail) == kC; }));
    validation.view.answer(rkAnswer::yes);
    validation.logic->onCommand(rkIds::kCancel);
    validation.logic->onEnded();
    const int abandonedBefore = rkPlatformThread::abandonedStillRunning();
    validation.logic.reset();
    EXPECT_EQ(rkPlatformThread::abandonedStillRunning(), abandonedBefore);
    EXPECT_FALSE(hasReadData(a));
    rkDriveLocks test;
    EXPECT_TRUE(test.lock(a.root()));
}

#if !defined(_WIN32)
// A drive that stops answering holds the worker in the kernel; the dialog sees it fall silent and
// shows it as any failed step: the step's own line names the drive and the step, the finish line
// is the failure's, the header the failure's. It gives the worker up and stays open for the user
// to abort. The drive answering later changes nothing.
TEST(rkLogicValidation, AWorkerSilentOnADriveThatHangsEndsTheValidationNamingTheDrive)
{
    rkTestFrozenDrive drive;
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    fs::create_directories(drive.path() / "KorvelRecordingTest" / "VideoStreams2Write");
    writeWholeFile(drive.path() / "KorvelRecordingTest" / "VideoStreams2Write" / "old.vit", "old");
    ASSERT_TRUE(drive.freeze());
    std::vector<rkDriveConfig> plan = {rkPlanSlot(drive.root(), 1, 32)};
    Validation validation(plan, rkTestMode::write);
    validation.logic->onShown();
    EXPECT_TRUE(validation.view.timerRuns(ids::kWatchTimer));
    const std::string stalled =
        "Error. The drive does not answer (deleting data from previous tests; no progress for 5 s): " + drive.root();
    const std::vector<std::string> failed = {kH2, "Deleting data from previous tests...", stalled, "", "", "", "", "",
                                             kE};
    ASSERT_TRUE(validation.view.deliverUntil([&] {
        validation.logic->onTimer(ids::kWatchTimer);
        return validation.view.text(ids::kFinish) != "" && validation.view.text(ids::kFinish) != kF;
    })) << validation.view.text(ids::kFinish);
    EXPECT_EQ(validation.lines(), failed);
    EXPECT_FALSE(validation.view.timerRuns(ids::kWatchTimer));
    EXPECT_TRUE(validation.view.isOpen()) << "it waits for the user";

    drive.thaw();
    ASSERT_TRUE(waitUntil([&] { return !validation.logic->isWorkerRunning(); }));
    validation.view.deliver();
    EXPECT_TRUE(validation.view.isOpen()) << "the drive answering late does not turn it into a success";
    EXPECT_EQ(validation.lines(), failed);
    validation.view.answer(rkAnswer::yes);
    validation.logic->onCommand(rkIds::kCancel);
    EXPECT_EQ(validation.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
}
#endif

namespace {

const char* const kPendingSector =
    R"({"model_name": "ST4000VX007-2DT166", "smart_status": {"passed": true},
        "ata_smart_attributes": {"table": [{"id": 197, "name": "Current_Pending_Sector", "raw": {"value": 1}}]}})";

std::vector<std::string> followUpLines(const rkRecordingView& view)
{
    return {view.text(ids::kFillTitle), view.text(ids::kFillDetail), view.text(ids::kHealth)};
}

}  // namespace

// After the worker's stages each tested drive's disks are asked for their health: a disk that
// says nothing is a note and the validation ends with OK; a failing disk ends it as any failed
// stage does, its line naming the drive and the reason, and the dialog waits for "Abort".
TEST(rkLogicValidation, EachDrivesHealthIsCheckedAndAFailingDiskEndsTheValidation)
{
    rkTestFolder drive;
    const std::vector<std::string> disks =
        rkPlatformBlockDevice::disksOf(rkPlatformVolume::volumeOf(drive.root()).device);
    if (disks.empty()) GTEST_SKIP() << "the temporary folder lies on no block device here";
    std::vector<std::string> asked;
    const rkSmartctlCall silent = [&](const std::vector<std::string>& arguments) {
        asked.push_back(arguments.back());
        return std::optional<std::string>();
    };
    const rkSmartctlCall failing = [](const std::vector<std::string>&) {
        return std::optional<std::string>(kPendingSector);
    };
    std::string problem;
    for (const auto& disk : disks) problem += (problem.empty() ? "" : "; ") + disk + ": 1 pending sector";

    {
        std::vector<rkDriveConfig> plan = {rkPlanSlot(drive.root(), 1, 32)};
        rkValidationFigures figures;
        rkRecordingView view;
        rkLogicValidation logic(view, view.poster(), rkTestSettings{plan, 1, rkTestMode::write}, kShortPauses, nullptr,
                                &figures, silent);
        view.attach(logic);
        logic.onInit();
        EXPECT_EQ(followUpLines(view), std::vector<std::string>(3, ""));
        logic.onShown();
        ASSERT_TRUE(view.deliverUntil([&] { return !view.isOpen(); }));
        EXPECT_EQ(view.closed, std::vector<rkDialogResult>{rkDialogResult::ok});
        EXPECT_EQ(asked, disks);
        EXPECT_EQ(followUpLines(view),
                  (std::vector<std::string>{"", "",
                                            "Checking disk health: completed (no health data: " + drive.root() + ")"}));
        ASSERT_EQ(figures.health.count(drive.root()), 1u) << "the health reaches the report";
        EXPECT_TRUE(view.asked.empty());
    }

    std::vector<rkDriveConfig> plan = {rkPlanSlot(drive.root(), 1, 32)};
    rkValidationFigures figures;
    rkRecordingView view;
    rkLogicValidation logic(view, view.poster(), rkTestSettings{plan, 1, rkTestMode::write}, kShortPauses, nullptr,
                            &figures, failing);
    view.attach(logic);
    logic.onInit();
    logic.onShown();
    ASSERT_TRUE(view.deliverUntil([&] { return view.text(ids::kFinish) == kE; })) << view.text(ids::kFinish);
    EXPECT_EQ(view.text(ids::kHealth),
              "Error. Unable to complete the validation: " + drive.root() + ": disk health: " + problem);
    EXPECT_EQ(view.text(ids::kHeader), kH2);
    EXPECT_TRUE(view.isOpen()) << "it waits for the user";
    EXPECT_TRUE(view.asked.empty());
    view.answer(rkAnswer::yes);
    logic.onCommand(rkIds::kCancel);
    EXPECT_EQ(view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
}

#if !defined(_WIN32)
// The fill the main window asked for is a stage of its own after the worker's: its lines show it
// going and done, the drive is as full as asked when the test opens, and the report learns how
// full.
TEST(rkLogicValidation, TheFillIsAStageOfItsOwnBeforeTheTest)
{
    // Room for the 2048 MB reserve and a fill beside it.
    rkTestFrozenDrive drive(3072);
    if (!drive.available()) GTEST_SKIP() << drive.unavailableReason();
    std::vector<rkDriveConfig> plan = {rkPlanSlot(drive.root(), 1, 32)};
    rkValidationFigures figures;
    figures.options.fillPercent = 20;
    rkRecordingView view;
    rkLogicValidation logic(view, view.poster(), rkTestSettings{plan, 1, rkTestMode::write}, kShortPauses, nullptr,
                            &figures, [](const std::vector<std::string>&) { return std::optional<std::string>(); });
    view.attach(logic);
    logic.onInit();
    logic.onShown();
    std::vector<std::string> titles;
    ASSERT_TRUE(view.deliverUntil([&] {
        titles.push_back(view.text(ids::kFillTitle));
        return !view.isOpen();
    }));
    EXPECT_EQ(view.closed, std::vector<rkDialogResult>{rkDialogResult::ok});
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Filling drives to 20 % with placeholders..."), titles.end());
    EXPECT_EQ(view.text(ids::kFillTitle), "Filling drives to 20 % with placeholders");
    EXPECT_EQ(view.text(ids::kFillDetail), "Processing completed");
    ASSERT_EQ(figures.percentFull.count(drive.root()), 1u);
    EXPECT_GE(figures.percentFull[drive.root()], 19.5);
    EXPECT_FALSE(filesBelow(drive.path() / "KorvelRecordingTest" / "Placeholders").empty());
    rkPreRun::removeFills(figures.options, rkTestSettings{plan, 1, rkTestMode::write}, {});
    const fs::path placeholders = drive.path() / "KorvelRecordingTest" / "Placeholders";
    EXPECT_TRUE(!fs::exists(placeholders) || filesBelow(placeholders).empty());
}
#endif
