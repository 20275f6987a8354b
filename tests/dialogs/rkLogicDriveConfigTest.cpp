/*
 * Drives the logic of the drive configuration dialog over a recording view: what it shows on
 * opening, which input it refuses and what it writes to the slot. Tests list their drives first,
 * because the dialog fills its drive list while it opens. They then change the view's texts and
 * selection as a user would and send kOk or kCancel. A refused save leaves the dialog open and the
 * slot as it was; an accepted one stores the input and closes with ok.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkLogicDriveConfig.h"
#include "rkListedDrives.h"
#include "rkRecordingView.h"

namespace {

namespace ids = rkIds::driveConfig;

const char* const kAddCancel = "Confirmation: Do you want to cancel adding new drive configuration?";
const char* const kEditCancel =
    "Confirmation: All the changes done to the drive configuration will be lost. Do you want to proceed?";
const char* const kAlreadyExists =
    "Validation Error: The drive configuration already exists. Please select another drive";

// A drive configuration dialog over a view, opened as its owner opens it.
struct Dialog {
    // The target stays the caller's, so tests can read it after a command to see what was stored.
    // A null plan means there are no other slots to compare the drive with.
    Dialog(rkDriveConfig* target, const rkTestPlan* plan, bool editMode) : logic(view, target, plan, editMode)
    {
        view.attach(logic);
        logic.onInit();
    }
    // Touches only these two fields; the drive, the ignore box and the retention days stay as the
    // dialog filled them.
    void enter(const std::string& cameras, const std::string& bitrate)
    {
        view.setText(ids::kCameraCount, cameras);
        view.setText(ids::kBitrate, bitrate);
    }
    // Picks the drive by its root in the list the dialog filled.
    void pick(const std::string& root)
    {
        const auto& items = view.items.at(ids::kDrive);
        // A root that is not in the list gives an index equal to the number of items instead of a
        // failure here, so pass only roots the dialog offers.
        view.select(ids::kDrive, static_cast<int>(std::find(items.begin(), items.end(), root) - items.begin()));
    }

    // Declared before logic, because members are constructed in this order and logic is given the
    // view; in turn, the view is destroyed after it.
    rkRecordingView view;
    rkLogicDriveConfig logic;
};

}  // namespace

TEST(rkLogicDriveConfig, AddOpensWithTheDefaultsAndStoresThem)
{
    const rkListedDrives drives(2);
    rkDriveConfig slot;
    Dialog dialog(&slot, nullptr, false);
    rkRecordingView& view = dialog.view;

    EXPECT_EQ(view.items[ids::kDrive], drives.roots());
    EXPECT_EQ(view.selection(ids::kDrive), 0);
    EXPECT_EQ(view.text(ids::kCameraCount), "1");
    EXPECT_EQ(view.text(ids::kBitrate), "1024");
    EXPECT_FALSE(view.isChecked(ids::kIgnore));
    EXPECT_EQ(view.text(ids::kCameraRange), "(1 to 9999)");
    EXPECT_EQ(view.text(ids::kBitrateRange), "(32 to 102400)");
    // "Add" stays as the table has it.
    EXPECT_EQ(view.texts.count(rkIds::kOk), 0u);

    // From here on each field differs from its default, so a default left in the slot cannot pass
    // for a stored value.
    dialog.pick(drives.root(1));
    dialog.enter("3", "2048");
    view.setChecked(ids::kIgnore, true);
    dialog.logic.onCommand(rkIds::kOk);
    EXPECT_EQ(view.closed, std::vector<rkDialogResult>{rkDialogResult::ok});
    EXPECT_TRUE(view.asked.empty());
    EXPECT_EQ(slot.driveNameText(), drives.root(1));
    EXPECT_EQ(slot.cameraCount(), 3u);
    EXPECT_EQ(slot.bitrateKbps(), 2048u);
    EXPECT_TRUE(slot.isIgnored());
    EXPECT_TRUE(slot.isConfigured());
}

TEST(rkLogicDriveConfig, NumbersAreCheckedInOrderAndOnlyTheFirstFailureShows)
{
    // A null prompt marks input that is accepted; focused is then not looked at.
    struct Case {
        const char* cameras;
        const char* bitrate;
        const char* prompt;
        int focused;
    };
    // Both fields must first parse as numbers, and only then are the ranges checked. The second
    // row shows it: 0 cameras is out of range, yet the empty bitrate is what gets reported. In the
    // third row both values are out of range and the camera count comes first. The last two rows
    // take the lowest and highest values that pass.
    const Case cases[] = {
        {"", "1024", "Enter a positive integer.", ids::kCameraCount},
        {"0", "", "Enter a positive integer.", ids::kBitrate},
        {"0", "31", "Enter an integer between 1 and 9999.", ids::kCameraCount},
        {"10000", "1024", "Enter an integer between 1 and 9999.", ids::kCameraCount},
        {"1", "31", "Enter an integer between 32 and 102400.", ids::kBitrate},
        {"9999", "102401", "Enter an integer between 32 and 102400.", ids::kBitrate},
        {"1", "32", nullptr, 0},
        {"9999", "102400", nullptr, 0},
    };
    const rkListedDrives drives(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cameras) + "/" + c.bitrate);
        rkDriveConfig slot;
        Dialog dialog(&slot, nullptr, false);
        dialog.enter(c.cameras, c.bitrate);
        dialog.logic.onCommand(rkIds::kOk);
        if (!c.prompt) {
            EXPECT_TRUE(dialog.view.asked.empty());
            EXPECT_EQ(dialog.view.closed, std::vector<rkDialogResult>{rkDialogResult::ok});
            // Comparing as text works because the accepted rows have no blanks or leading zeros.
            EXPECT_EQ(std::to_string(slot.cameraCount()), c.cameras);
            EXPECT_EQ(std::to_string(slot.bitrateKbps()), c.bitrate);
            continue;
        }
        // Guards the index into asked below and also shows that a second failure adds no second
        // prompt.
        ASSERT_EQ(dialog.view.asked.size(), 1u);
        EXPECT_EQ(dialog.view.asked[0].text, c.prompt);
        EXPECT_EQ(dialog.view.asked[0].icon, rkQuestionIcon::warning);
        EXPECT_EQ(dialog.view.focused, c.focused);
        EXPECT_TRUE(dialog.view.isOpen());
        EXPECT_FALSE(slot.isConfigured());
        EXPECT_EQ(slot.cameraCount(), 0u);
    }
}

TEST(rkLogicDriveConfig, CancelAsksFirstAndLeavesTheSlotAsItWas)
{
    const rkListedDrives drives(2);
    for (const bool editMode : {false, true}) {
        SCOPED_TRACE(editMode ? "edit" : "add");
        // Filled in add mode too, so that a slot left alone can be told from one that was cleared.
        rkDriveConfig slot = rkPlanSlot(drives.root(1), 3, 2048);
        Dialog dialog(&slot, nullptr, editMode);
        dialog.pick(drives.root(0));
        dialog.enter("7", "4096");
        dialog.view.setChecked(ids::kIgnore, true);

        // The answer has to be set before the command, because onCommand() asks the question and
        // acts on the reply before it returns.
        dialog.view.answer(rkAnswer::no);
        dialog.logic.onCommand(rkIds::kCancel);
        EXPECT_TRUE(dialog.view.isOpen());
        dialog.view.answer(rkAnswer::yes);
        dialog.logic.onCommand(rkIds::kCancel);
        EXPECT_EQ(dialog.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
        const std::string question = editMode ? kEditCancel : kAddCancel;
        // Asked twice: a no is not remembered, and the next cancel puts the same question again.
        EXPECT_EQ(dialog.view.shown(), (std::vector<std::string>{question, question}));
        EXPECT_EQ(dialog.view.asked[0].buttons, rkQuestionButtons::yesNo);
        EXPECT_EQ(slot.driveNameText(), drives.root(1));
        EXPECT_EQ(slot.cameraCount(), 3u);
        EXPECT_EQ(slot.bitrateKbps(), 2048u);
        EXPECT_FALSE(slot.isIgnored());
    }
}

// Where names are case-sensitive, roots that differ in letter case are two drives, and a root that
// merely begins like the stored one is another drive.
TEST(rkLogicDriveConfig, EditShowsTheStoredRootItselfOrElseTheFirstDrive)
{
    struct Case {
        std::vector<std::string> listed;
        int selected;
    };
    // A root is matched byte for byte where names are case-sensitive; Windows ignores the case.
#if defined(_WIN32)
    constexpr int kOtherCase = 0;
#else
    constexpr int kOtherCase = 1;
#endif
    // In the first row the stored /mnt/cams/ is item 1 when matched exactly, but /mnt/Cams/ at 0
    // is the first match when case is ignored. In the second row /mnt/cams/old/ only begins like
    // the stored root, so nothing matches and item 0 is selected.
    const Case cases[] = {
        {{"/mnt/Cams/", "/mnt/cams/", "/mnt/x/"}, kOtherCase},
        {{"/mnt/a/", "/mnt/cams/old/"}, 0},
    };
    for (const Case& c : cases) {
        const rkListedDrives drives(c.listed);
        rkDriveConfig slot = rkPlanSlot("/mnt/cams/", 5, 2048, true);
        Dialog dialog(&slot, nullptr, true);
        EXPECT_EQ(dialog.view.text(rkIds::kOk), "Save");
        EXPECT_EQ(dialog.view.selection(ids::kDrive), c.selected);
        EXPECT_EQ(dialog.view.text(ids::kCameraCount), "5");
        EXPECT_EQ(dialog.view.text(ids::kBitrate), "2048");
        EXPECT_TRUE(dialog.view.isChecked(ids::kIgnore));

        dialog.logic.onCommand(rkIds::kOk);
        EXPECT_EQ(dialog.view.closed, std::vector<rkDialogResult>{rkDialogResult::ok});
        // Saving stores the selected root even if the user never touched the list. In the second
        // row the slot therefore moves from /mnt/cams/ to /mnt/a/.
        EXPECT_EQ(slot.driveNameText(), c.listed[static_cast<std::size_t>(c.selected)]);
        EXPECT_EQ(slot.cameraCount(), 5u);
    }
}

TEST(rkLogicDriveConfig, AnotherSlotsDriveIsRefusedButAnEditKeepsItsOwn)
{
    const rkListedDrives drives(3);
    rkTestPlan plan;
    rkAddToPlan(plan, rkPlanSlot(drives.root(0), 1, 1024));
    const std::uint32_t second = rkAddToPlan(plan, rkPlanSlot(drives.root(1), 1, 1024));

    // The edited slot is itself part of the plan, so the duplicate check has to pass over it;
    // otherwise saving it with its own drive would be refused.
    Dialog edit(&plan.configs()[second], &plan, true);
    edit.pick(drives.root(0));
    edit.logic.onCommand(rkIds::kOk);
    EXPECT_EQ(edit.view.shown(), std::vector<std::string>{kAlreadyExists});
    EXPECT_TRUE(edit.view.isOpen());
    EXPECT_EQ(plan.configs()[second].driveNameText(), drives.root(1));
    // The refusal left this dialog usable, so the same one goes on to a save that is accepted.
    edit.pick(drives.root(1));
    edit.enter("3", "1024");
    edit.logic.onCommand(rkIds::kOk);
    EXPECT_EQ(edit.view.closed, std::vector<rkDialogResult>{rkDialogResult::ok});
    EXPECT_EQ(plan.configs()[second].cameraCount(), 3u);

    rkDriveConfig added;
    Dialog add(&added, &plan, false);
    // A drive in use is still offered and is refused only on saving, unlike the nested drives
    // further down, which are left out of the list.
    add.pick(drives.root(1));
    add.logic.onCommand(rkIds::kOk);
    EXPECT_EQ(add.view.shown(), std::vector<std::string>{kAlreadyExists});
    add.pick(drives.root(2));
    add.logic.onCommand(rkIds::kOk);
    EXPECT_EQ(add.view.closed, std::vector<rkDialogResult>{rkDialogResult::ok});
    EXPECT_EQ(added.driveNameText(), drives.root(2));
}

TEST(rkLogicDriveConfig, WithoutAnyDriveSavingShowsOneNoticeAndStoresNothing)
{
    const rkListedDrives drives(0);
    for (const bool editMode : {false, true}) {
        rkDriveConfig slot;
        // An edit starts with a root that is not listed, which shows that a failed save neither
        // clears nor replaces it.
        if (editMode) slot = rkPlanSlot("/gone/", 2, 512);
        Dialog dialog(&slot, nullptr, editMode);
        EXPECT_TRUE(dialog.view.items[ids::kDrive].empty());
        dialog.logic.onCommand(rkIds::kOk);
        // The number fields hold valid values in both modes, 1 and 1024 or 2 and 512, so the
        // absent drive is the only thing to report.
        EXPECT_EQ(dialog.view.shown(), std::vector<std::string>{"Error: No fixed or network drive is available. "
                                                                "Connect or mount a drive and try again"});
        EXPECT_TRUE(dialog.view.isOpen());
        EXPECT_EQ(slot.driveNameText(), editMode ? "/gone/" : "");
        EXPECT_EQ(slot.cameraCount(), editMode ? 2u : 0u);
    }
}

// A mount point inside a configured drive's test folder, or holding one in its own, would lose its
// files when that folder is emptied: the list never offers it, except to the drive it nests with.
TEST(rkLogicDriveConfig, DrivesNestedWithAConfiguredOneAreNotOffered)
{
    rkTestFolder outer, unrelated;
    const std::string inner = outer.root() + "KorvelRecordingTest/sub/";
    std::filesystem::create_directories(inner);
    // This constructor takes the roots as they are given, without sorting, so the lists expected
    // below follow this order.
    const rkListedDrives drives(std::vector<std::string>{outer.root(), inner, unrelated.root()});
    rkTestPlan plan;
    const std::uint32_t slot = rkAddToPlan(plan, rkPlanSlot(outer.root(), 1, 1024));

    rkDriveConfig added;
    Dialog add(&added, &plan, false);
    EXPECT_EQ(add.view.items[ids::kDrive], (std::vector<std::string>{outer.root(), unrelated.root()}));
    // Editing the outer drive offers the inner one again, because the only configured drive it
    // nests with is the one being edited.
    Dialog edit(&plan.configs()[slot], &plan, true);
    EXPECT_EQ(edit.view.items[ids::kDrive], drives.roots());
}

// The days of recording a drive should hold: empty unless asked, the command line's range, and
// the field's own prompt; an edit shows and keeps the stored days, and emptied, asks for none.
TEST(rkLogicDriveConfig, RetentionIsOptionalInTheCommandLinesRange)
{
    struct Case {
        const char* days;
        const char* prompt;
        std::uint32_t stored;
    };
    // Blanks count as empty and store 0, which stands for no days asked for. A typed 0 is refused,
    // so emptying the field is the way to drop the days. In the rows with a prompt the stored
    // value is not looked at.
    const Case cases[] = {
        {"", nullptr, 0},
        {"  ", nullptr, 0},
        {"1", nullptr, 1},
        {"3650", nullptr, 3650},
        {"0", "Enter an integer between 1 and 3650.", 0},
        {"3651", "Enter an integer between 1 and 3650.", 0},
        {"x", "Enter a positive integer.", 0},
    };
    const rkListedDrives drives(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("days '") + c.days + "'");
        rkDriveConfig slot;
        Dialog dialog(&slot, nullptr, false);
        EXPECT_EQ(dialog.view.text(ids::kRetention), "") << "empty by default";
        EXPECT_EQ(dialog.view.text(ids::kRetentionRange), "(1 to 3650, optional)");
        dialog.view.setText(ids::kRetention, c.days);
        dialog.logic.onCommand(rkIds::kOk);
        if (!c.prompt) {
            EXPECT_TRUE(dialog.view.asked.empty());
            EXPECT_EQ(dialog.view.closed, std::vector<rkDialogResult>{rkDialogResult::ok});
            EXPECT_EQ(slot.retentionDays(), c.stored);
            continue;
        }
        ASSERT_EQ(dialog.view.shown(),
                  std::vector<std::string>{std::string("Korvel Storage Throughput Test: ") + c.prompt});
        EXPECT_EQ(dialog.view.focused, ids::kRetention);
        EXPECT_TRUE(dialog.view.isOpen());
        EXPECT_FALSE(slot.isConfigured());
    }

    // One slot now goes through several steps: an untouched field keeps the 30 days, and an
    // emptied one brings them back to 0.
    rkDriveConfig slot = rkPlanSlot(drives.root(0), 3, 2048);
    slot.setRetentionDays(30);
    {
        Dialog dialog(&slot, nullptr, true);
        EXPECT_EQ(dialog.view.text(ids::kRetention), "30");
        dialog.logic.onCommand(rkIds::kOk);
        EXPECT_EQ(slot.retentionDays(), 30u);
    }
    Dialog dialog(&slot, nullptr, true);
    dialog.view.setText(ids::kRetention, "");
    dialog.logic.onCommand(rkIds::kOk);
    EXPECT_EQ(slot.retentionDays(), 0u);
    // Made while the days are still 0 and assigned again once they are 7, so the check covers
    // assignment over an older value and not just copy construction.
    rkDriveConfig copy = slot;
    slot.setRetentionDays(7);
    copy = slot;
    EXPECT_EQ(copy.retentionDays(), 7u) << "a copy of the slot keeps its days";
}
