#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkLogicValidation.h"
#include "drives/rkDriveLocks.h"
#include "drives/rkTestMode.h"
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
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].drive, a.root());
    EXPECT_EQ(figures[1].drive, b.root());
    for (const auto& figure : figures) {
        EXPECT_GT(figure.requiredMB, 2048.0) << figure.drive << ": the test's data and the reserve";
        EXPECT_GT(figure.availableMB, figure.requiredMB) << figure.drive;
    }
    EXPECT_GT(figures[1].requiredMB, figures[0].requiredMB) << "more cameras at a higher rate need more room";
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
        // Like a real box, the question lets reports in until it is answered.
        validation.view.whileAsking = [&](const rkQuestion&) {
            finishShownWhileAsking =
                validation.view.deliverUntil([&] { return validation.view.text(ids::kFinish) == kF; });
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
