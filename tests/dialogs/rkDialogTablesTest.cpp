/*
 * Checks the dialog tables against the ids, kinds, geometry and keyboard behaviour that the
 * dialogs' logic counts on. Tests about whole dialogs walk the shared list from tables(), whose
 * names serve as trace text and, in the focus test, as lookup keys. Tests about single controls
 * take a table straight from rkDialogTables and resolve an id with find() or pass it to
 * enterCommand(). The expectations are literal rows, so renumbering a dialog or changing the kind
 * of a listed control needs the matching row changed as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDialogTables.h"

namespace {

// The resource id is repeated as a literal, so an id changed in the table itself fails the first
// test instead of being compared with itself. The table is held by reference, so whatever the
// rkDialogTables functions return has to outlive this list.
struct Table {
    const char* name;
    const rkDialogTemplate& table;
    int resourceId;
};

// Built on the first call and shared by the tests from then on. Names have to stay unique, because
// the focus test takes the first entry with a matching name.
const std::vector<Table>& tables()
{
    static const std::vector<Table> all = {
        {"about", rkDialogTables::about(), 100},
        {"main window", rkDialogTables::mainWindow(), 102},
        {"drive configuration", rkDialogTables::driveConfig(), 129},
        {"validation", rkDialogTables::validation(), 130},
        {"test result", rkDialogTables::testResult(), 131},
        {"file copy", rkDialogTables::fileCopy(), 132},
        {"recording check", rkDialogTables::recordingCheck(), 133},
    };
    return all;
}

// Stops at the first match, so it suits only ids that occur once in a table; rkIdStatic may be
// repeated. The result points into the table's own controls, and an absent id gives nullptr, which
// the caller has to check.
const rkControlTemplate* find(const rkDialogTemplate& table, int id)
{
    for (const auto& control : table.controls)
        if (control.id == id) return &control;
    return nullptr;
}

}  // namespace

TEST(rkDialogTables, EachDialogKeepsItsResourceIdAndHoldsItsControlsOnceAndInside)
{
    for (const Table& t : tables()) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.table.resourceId, t.resourceId);
        // A new set for each dialog: ids such as rkIds::kCancel recur from dialog to dialog and
        // must be unique only within one.
        std::set<int> ids;
        for (const auto& control : t.table.controls) {
            // Controls with rkIdStatic are exempt from the uniqueness rule. For the others,
            // insert() reports false in second when the id is already in the set.
            if (control.id != rkIdStatic) {
                EXPECT_TRUE(ids.insert(control.id).second) << control.id;
            }
            EXPECT_GE(control.x, 0);
            EXPECT_GE(control.y, 0);
            // Edges may touch: in a dialog 100 wide, a control at x 10 passes with width 90 and
            // fails with width 91.
            EXPECT_LE(control.x + control.width, t.table.width) << control.id;
            EXPECT_LE(control.y + control.height, t.table.height) << control.id;
        }
    }
}

// The logic names controls by id; each id it uses is a control of the kind it treats it as.
TEST(rkDialogTables, EveryControlTheLogicNamesIsInItsTableWithItsKind)
{
    namespace main = rkIds::mainWindow;
    namespace drive = rkIds::driveConfig;
    namespace validation = rkIds::validation;
    namespace copy = rkIds::fileCopy;
    namespace result = rkIds::testResult;
    using K = rkControlKind;
    // One row covers several ids of the same dialog that share a kind.
    struct Case {
        const rkDialogTemplate& table;
        std::vector<int> ids;
        K kind;
    };
    // Which button is the default differs between dialogs: kCancel on the main window, kOk in the
    // about and drive configuration dialogs. The Enter test at the end builds on these kinds, so a
    // row changed here may change the command expected there.
    const Case cases[] = {
        {rkDialogTables::about(), {rkIds::about::kVersion, rkIds::about::kAttribution}, K::staticText},
        {rkDialogTables::about(), {rkIds::kOk}, K::defaultPushButton},
        {rkDialogTables::mainWindow(),
         {main::kAddDrive, main::kRemoveDrive, main::kEditDrive, main::kStartThroughputTest, main::kStartFileCopyTest,
          main::kDeleteAllTestData},
         K::pushButton},
        {rkDialogTables::mainWindow(), {rkIds::kCancel}, K::defaultPushButton},
        {rkDialogTables::mainWindow(), {main::kConfigList}, K::listView},
        {rkDialogTables::mainWindow(),
         {main::kDurationList, main::kModeList, main::kSourceList, main::kDestinationList},
         K::dropDownList},
        {rkDialogTables::mainWindow(), {main::kFileSize, main::kFillPercent}, K::edit},
        {rkDialogTables::mainWindow(), {main::kFillRange}, K::staticText},
        {rkDialogTables::driveConfig(), {drive::kDrive}, K::dropDownList},
        {rkDialogTables::driveConfig(), {drive::kCameraCount, drive::kBitrate, drive::kRetention}, K::edit},
        {rkDialogTables::driveConfig(),
         {drive::kCameraRange, drive::kBitrateRange, drive::kRetentionRange},
         K::staticText},
        {rkDialogTables::driveConfig(), {drive::kIgnore}, K::checkBox},
        {rkDialogTables::driveConfig(), {rkIds::kOk}, K::defaultPushButton},
        {rkDialogTables::driveConfig(), {rkIds::kCancel}, K::pushButton},
        {rkDialogTables::validation(),
         {validation::kHeader, validation::kRemovalTitle, validation::kRemovalDetail, validation::kSpaceTitle,
          validation::kSpaceDetail, validation::kInfo, validation::kReadDataTitle, validation::kReadDataDetail,
          validation::kFinish, validation::kFillTitle, validation::kFillDetail, validation::kHealth},
         K::staticText},
        {rkDialogTables::validation(), {rkIds::kCancel}, K::pushButton},
        {rkDialogTables::fileCopy(),
         {copy::kHeader, copy::kDiskSpace, copy::kDiskSpaceDetail, copy::kSourceFile, copy::kCopy, copy::kFinish,
          copy::kResult, copy::kTime, copy::kRate},
         K::staticText},
        {rkDialogTables::fileCopy(), {rkIds::kCancel}, K::pushButton},
        {rkDialogTables::testResult(),
         {result::kStatus, result::kProgress, result::kResult, result::kSaved},
         K::staticText},
        {rkDialogTables::testResult(), {result::kRateList}, K::listView},
        {rkDialogTables::testResult(), {rkIds::kCancel}, K::pushButton},
        {rkDialogTables::recordingCheck(),
         {rkIds::recordingCheck::kStatus, rkIds::recordingCheck::kProgress, rkIds::recordingCheck::kResult},
         K::staticText},
        {rkDialogTables::recordingCheck(), {rkIds::recordingCheck::kFrameList}, K::listView},
        {rkDialogTables::recordingCheck(), {rkIds::kCancel}, K::pushButton},
    };
    for (const Case& c : cases) {
        for (const int id : c.ids) {
            SCOPED_TRACE(std::string(c.table.caption) + " " + std::to_string(id));
            const rkControlTemplate* control = find(c.table, id);
            // Ends the whole test at the first absent id, because the lines below dereference the
            // pointer; the rows after it are then not checked.
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->kind, c.kind);
            // Every edit of these dialogs takes digits only.
            EXPECT_EQ(control->kind == K::edit, (control->style & rkStyleNumber) != 0);
        }
    }
}

// Only the validation dialog's lines below its header stand in the middle of their height; every
// other text starts at its top.
TEST(rkDialogTables, OnlyTheValidationLinesAreCentredVertically)
{
    int centred = 0;
    for (const Table& t : tables()) {
        SCOPED_TRACE(t.name);
        for (const auto& control : t.table.controls) {
            if (control.kind != rkControlKind::staticText) continue;
            // 130 is the validation dialog's resource id in tables(). The header is left out
            // because it starts at its top like the texts of the other dialogs.
            const bool validationLine = t.resourceId == 130 && control.id != rkIds::validation::kHeader;
            EXPECT_EQ((control.style & rkStyleVerticallyCentred) != 0, validationLine) << control.text;
            // Adds 1 for each line expected to be centred, not for each style bit found. The total
            // therefore pins the number of such lines: the twelve static ids named for this dialog
            // above, less the header, make 11.
            centred += validationLine;
        }
    }
    // The worker's eight, then the fill's two and the health's one.
    EXPECT_EQ(centred, 11);
}

// Each dialog opens with the focus on its first control that takes it, in both programs.
TEST(rkDialogTables, EachDialogOpensWithTheFocusOnItsFirstFocusableControl)
{
    namespace main = rkIds::mainWindow;
    // The test result dialog also holds a list view, yet its button is expected to get the focus,
    // so reordering that table can break its row.
    const std::pair<const char*, int> expected[] = {
        {"about", rkIds::kOk},
        {"main window", main::kAddDrive},
        {"drive configuration", rkIds::driveConfig::kDrive},
        {"validation", rkIds::kCancel},
        {"test result", rkIds::kCancel},
        {"file copy", rkIds::kCancel},
    };
    for (const auto& [name, id] : expected) {
        // Compared as std::string so that the characters count and not the pointers. The init
        // capture is there because C++17 does not let a lambda capture a structured binding
        // directly.
        const auto found = std::find_if(tables().begin(), tables().end(),
                                        [&wanted = name](const Table& t) { return std::string(t.name) == wanted; });
        // Has to stop the test here, since a misspelt name gives end(), which must not be
        // dereferenced.
        ASSERT_NE(found, tables().end()) << name;
        EXPECT_EQ(rkDialogTables::firstFocus(found->table), id) << name;
    }
    // Asked by kind as well, because the rows above would still pass if one of these kinds took
    // the focus but stood after the expected control.
    for (const rkControlKind kind : {rkControlKind::staticText, rkControlKind::groupBox, rkControlKind::icon})
        EXPECT_FALSE(rkDialogTables::takesFocus(kind));
}

// Enter presses the focused push button, else the default button, else the dialog's one button.
TEST(rkDialogTables, EnterPressesTheFocusedButtonElseTheDefaultElseTheOnlyButton)
{
    namespace main = rkIds::mainWindow;
    namespace drive = rkIds::driveConfig;
    struct Case {
        const rkDialogTemplate& table;
        int focused;
        int command;
        const char* why;
    };
    // The rows cover the three steps of the rule. With kAddDrive focused the command is kAddDrive
    // itself; with kConfigList focused it is the main window's default button, kCancel; with
    // kRateList focused the test result dialog has no default button, so its one button answers. A
    // focused id of rkIdStatic stands for no focus at all.
    const Case cases[] = {
        {rkDialogTables::mainWindow(), main::kAddDrive, main::kAddDrive, "a focused button presses itself"},
        {rkDialogTables::mainWindow(), main::kConfigList, rkIds::kCancel, "the list: the default button, Close"},
        {rkDialogTables::mainWindow(), main::kFileSize, rkIds::kCancel, "the edit: Close"},
        {rkDialogTables::driveConfig(), drive::kCameraCount, rkIds::kOk, "the edit: Add"},
        {rkDialogTables::driveConfig(), rkIds::kCancel, rkIds::kCancel, "Cancel with the focus"},
        {rkDialogTables::testResult(), rkIds::testResult::kRateList, rkIds::kCancel, "the list: Stop Test"},
        {rkDialogTables::testResult(), rkIds::kCancel, rkIds::kCancel, "Stop Test itself, never OK"},
        {rkDialogTables::recordingCheck(), rkIds::recordingCheck::kFrameList, rkIds::kCancel, "the list: Stop Test"},
        {rkDialogTables::validation(), rkIdStatic, rkIds::kCancel, "nothing focused: Abort"},
        {rkDialogTables::fileCopy(), rkIds::kCancel, rkIds::kCancel, "Abort"},
        {rkDialogTables::about(), rkIdStatic, rkIds::kOk, "OK"},
    };
    for (const Case& c : cases) EXPECT_EQ(rkDialogTables::enterCommand(c.table, c.focused), c.command) << c.why;
}
