/*
 * Operates the main window through its buttons and checks the messages, the list rows and the plan
 * behind them. A test sets up the drives and message answers first, then builds the window. Since
 * a click that opens a modal dialog returns only when that dialog has closed, an rkModalAnswer is
 * created before the click and its callback works on the dialog meanwhile. Afterwards the test
 * asks whether the dialog ran or was left open and compares the results. Rows show configured
 * drives only, while the plan also keeps freed slots, so a row index and a slot index can differ.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include "drives/rkTestMode.h"
#include "rkUiTestSupport.h"
#include "ui/CAboutDlg.h"
#include "ui/CKorvelStorageThroughputTestDlg.h"
#include "ui/rkDesktopLook.h"
#include "ui/rkDlgDriveConfig.h"
#include "ui/rkDlgRecordingCheck.h"
#include "ui/rkDlgTestResult.h"
#include "ui/rkDlgTestResultFileCopy.h"
#include "ui/rkDlgTestValidation.h"

namespace {

using Main = CKorvelStorageThroughputTestDlg;
using DriveDlg = rkDlgDriveConfig;

// The tests compare these messages whole, so a change of wording in the window has to be made here
// as well.
const QString kAlreadyExists =
    QStringLiteral("Validation Error: The drive configuration already exists. Please select another drive");
const QString kRemoveQuestion = QStringLiteral("Confirmation: Do you want to remove the selected drive configuration?");
const QString kNoDrive =
    QStringLiteral("Error: No fixed or network drive is available. Connect or mount a drive and try again");

// Controls are found by object name, which is "id" followed by the number, so id 7 is looked up as
// "id7". The type must match too: findChild returns null when the named child is not a T.
template <typename T>
T* find(QWidget& window, int id)
{
    return window.findChild<T*>(QStringLiteral("id%1").arg(id));
}

QTreeWidget* list(Main& window)
{
    return find<QTreeWidget>(window, Main::kIdConfigList);
}

// Each row as its columns joined by "|".
QStringList rows(Main& window)
{
    QStringList result;
    QTreeWidget* tree = list(window);
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < tree->columnCount(); ++column) cells << tree->topLevelItem(row)->text(column);
        result << cells.join(QLatin1Char('|'));
    }
    return result;
}

// A row of the list; its Retention cell, last, is empty where no days are asked.
QString row(int number, const QString& drive, const char* rest)
{
    // The trailing separator stands for the empty sixth cell. For example, row(1, "D", "No|0.138
    // MB/s|0.138 MB/s") gives "1|D|No|0.138 MB/s|0.138 MB/s|", which is what rows() builds from
    // six cells with the last one empty.
    return QString::number(number) + QLatin1Char('|') + drive + QLatin1Char('|') + QString::fromUtf8(rest) +
           QLatin1Char('|');
}

// Clears first so that the given row ends up as the only selected one, whatever an earlier step
// left selected. The index counts visible rows, not slots of the plan, and has to exist.
void selectRow(Main& window, int index)
{
    list(window)->clearSelection();
    list(window)->topLevelItem(index)->setSelected(true);
}

// What a test enters in the drive dialog. The defaults let a test name only the drive, and one
// camera at 1024 then shows as 0.138 MB/s in the list.
struct DriveEntry {
    QString drive;
    const char* cameras = "1";
    const char* bitrate = "1024";
    bool ignore = false;
};

void fill(DriveDlg* dialog, const DriveEntry& entry)
{
    auto* drives = find<QComboBox>(*dialog, DriveDlg::kIdDrive);
    // The whole text has to match, so a root that only begins like another is not picked. A root
    // that is not offered gives -1, which leaves the combo without a choice.
    drives->setCurrentIndex(drives->findText(entry.drive, Qt::MatchExactly));
    find<QLineEdit>(*dialog, DriveDlg::kIdCameraCount)->setText(QString::fromUtf8(entry.cameras));
    find<QLineEdit>(*dialog, DriveDlg::kIdBitrate)->setText(QString::fromUtf8(entry.bitrate));
    find<QCheckBox>(*dialog, DriveDlg::kIdIgnore)->setChecked(entry.ignore);
}

// "Add Drive" and "Add" in the dialog that it opens; true when the dialog accepted the entry.
bool addDrive(Main& window, const DriveEntry& entry)
{
    // Has to exist before the click below, as the dialog opens and is answered during that click.
    // The captured references stay valid because the callback runs before this function returns.
    rkModalAnswer<DriveDlg> answer([&](DriveDlg* dialog) {
        fill(dialog, entry);
        rkClickButton(*dialog, rkQtDialogView::kIdOk);
    });
    rkClickButton(window, Main::kIdAddDrive);
    // A refused entry keeps the dialog on screen after OK, so having run is not enough: leftOpen()
    // tells an accepted entry from a refused one.
    return answer.ran() && !answer.leftOpen();
}

// "Remove Drive" on the row, answered Yes.
void removeRow(Main& window, rkMessageBoxAnswers& messages, int index)
{
    selectRow(window, index);
    // Queued before the click because the question is asked, and has to be answered, while the
    // click is still being handled.
    messages.answer(rkAnswerYes);
    rkClickButton(window, Main::kIdRemoveDrive);
}

// One test's surroundings. Members are destroyed in reverse order, so the main window goes first
// and the message answers and drives outlive it. Keep window as the last member.
struct Window {
    explicit Window(int driveCount) : drives(driveCount)
    {
        // Built in the constructor body, when the drives and message answers already exist,
        // because the window picks its default source and destination from the drives.
        window = std::make_unique<Main>();
        window->show();
    }
    rkTestDrives drives;
    rkMessageBoxAnswers messages;
    std::unique_ptr<Main> window;
};

}  // namespace

class rkMainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the look is in place before any
    // window is built.
    void initTestCase() { rkApplyDesktopLook(); }

    void opensWithTheDefaultChoices_data()
    {
        QTest::addColumn<int>("driveCount");
        QTest::addColumn<int>("destination");
        // The last column is the index of the expected destination: the second drive when there is
        // one, otherwise the same drive as the source.
        QTest::newRow("two drives") << 2 << 1;
        QTest::newRow("one drive") << 1 << 0;
    }

    void opensWithTheDefaultChoices()
    {
        QFETCH(int, driveCount);
        QFETCH(int, destination);
        Window w(driveCount);
        Main& window = *w.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Korvel Storage Throughput Test"));
        auto* duration = find<QComboBox>(window, Main::kIdDurationList);
        auto* mode = find<QComboBox>(window, Main::kIdModeList);
        QStringList durations, modes;
        for (int i = 0; i < duration->count(); ++i) durations << duration->itemText(i);
        for (int i = 0; i < mode->count(); ++i) modes << mode->itemText(i);
        QCOMPARE(durations, (QStringList{"1 Minute", "2 Minutes", "5 Minutes", "10 Minutes", "30 Minutes", "1 Hour"}));
        QCOMPARE(duration->currentText(), QStringLiteral("1 Minute"));
        QCOMPARE(modes,
                 (QStringList{"Data Write Test", "Data Read Test", "Data Write and Read Test", "Recording Check"}));
        QCOMPARE(mode->currentText(), QStringLiteral("Data Write Test"));
        QCOMPARE(find<QComboBox>(window, Main::kIdSourceList)->currentText(), w.drives.root(0));
        QCOMPARE(find<QComboBox>(window, Main::kIdDestinationList)->currentText(), w.drives.root(destination));
        QCOMPARE(find<QLineEdit>(window, Main::kIdFileSize)->text(), QStringLiteral("128"));
        // isVisible() is false for every child of a window that is not shown, so this check
        // depends on Window having called show().
        QVERIFY(!find<QPushButton>(window, Main::kIdDeleteAllTestData)->isVisible());
        QCOMPARE(list(window)->topLevelItemCount(), 0);

        QStringList headers;
        QList<int> widths;
        for (int i = 0; i < list(window)->columnCount(); ++i) {
            headers << list(window)->headerItem()->text(i);
            widths << list(window)->header()->sectionSize(i);
        }
        QCOMPARE(headers, (QStringList{"Sr No", "Drive", "Ignored", "Expected Write", "Expected Read", "Retention"}));
        QCOMPARE(widths, (QList<int>{45, 70, 70, 120, 120, 150}));
        // The plan has eight slots from the start, and configCount() is 0 until a drive is added.
        QCOMPARE(window.plan().configCapacity(), 8u);
        QCOMPARE(window.plan().configCount(), 0u);
    }

    void rowsShowTheExpectedThroughputOrIgnored()
    {
        Window w(4);
        Main& window = *w.window;
        // The expected figures equal cameras * bitrate / 8192 * 1.1. Here 1 * 32 gives 0.0043,
        // shown as 0.004; 64 * 2048 gives 16 * 1.1 = 17.600; and 10 * 4096 gives 5 * 1.1 = 5.500.
        QVERIFY(addDrive(window, {w.drives.root(0), "1", "32"}));
        QVERIFY(addDrive(window, {w.drives.root(1), "64", "2048"}));
        QVERIFY(addDrive(window, {w.drives.root(2), "10", "4096"}));
        // Same load as the second drive, but ignored: its throughput cells have to be empty
        // instead of showing 17.600.
        QVERIFY(addDrive(window, {w.drives.root(3), "64", "2048", true}));
        QCOMPARE(rows(window), (QStringList{
                                   row(1, w.drives.root(0), "No|0.004 MB/s|0.004 MB/s"),
                                   row(2, w.drives.root(1), "No|17.600 MB/s|17.600 MB/s"),
                                   row(3, w.drives.root(2), "No|5.500 MB/s|5.500 MB/s"),
                                   row(4, w.drives.root(3), "Yes||"),
                               }));
        // The first row is selected after the adds. Other tests build on this when they click Edit
        // or Remove without selecting a row.
        QVERIFY(list(window)->topLevelItem(0)->isSelected());
        QCOMPARE(w.messages.shown(), QStringList{});
    }

    // Removing a drive frees its slot without moving the later ones, and the next add takes the
    // free slot. The new drive therefore appears above the one that stayed.
    void aRemovedSlotIsReusedByTheNextAdd()
    {
        Window w(3);
        Main& window = *w.window;
        QVERIFY(addDrive(window, {w.drives.root(0)}));
        QVERIFY(addDrive(window, {w.drives.root(1), "4"}));
        removeRow(window, w.messages, 0);
        QCOMPARE(w.messages.shown(), QStringList{kRemoveQuestion});
        QCOMPARE(rows(window), QStringList{row(1, w.drives.root(1), "No|0.550 MB/s|0.550 MB/s")});
        // Still 2 with a single row left, because the remaining drive sits in slot 1 and slot 0 is
        // only marked as not configured. The count is therefore no measure of how many drives are
        // listed.
        QCOMPARE(window.plan().configCount(), 2u);
        QCOMPARE(window.plan().configs()[0].isConfigured(), false);

        // Edit on the only row opens the remaining drive, not the removed one.
        QString editedDrive;
        // Queued ahead so that a question raised by cancelling the dialog finds its answer.
        w.messages.answer(rkAnswerYes);
        rkModalAnswer<DriveDlg> edit([&](DriveDlg* dialog) {
            editedDrive = find<QComboBox>(*dialog, DriveDlg::kIdDrive)->currentText();
            rkClickButton(*dialog, rkQtDialogView::kIdCancel);
        });
        rkClickButton(window, Main::kIdEditDrive);
        QVERIFY(edit.ran() && !edit.leftOpen());
        // Row 0 now stands for slot 1. Using the row index as a slot index would have opened the
        // removed drive.
        QCOMPARE(editedDrive, w.drives.root(1));

        QVERIFY(addDrive(window, {w.drives.root(2)}));
        QCOMPARE(window.plan().configCount(), 2u);
        // The third drive went into the freed slot 0, so the count stays 2 and the rows follow
        // slot order, not the order of adding.
        QCOMPARE(QString::fromStdString(window.plan().configs()[0].driveNameText()), w.drives.root(2));
        QCOMPARE(rows(window), (QStringList{row(1, w.drives.root(2), "No|0.138 MB/s|0.138 MB/s"),
                                            row(2, w.drives.root(1), "No|0.550 MB/s|0.550 MB/s")}));

        // Removing every row drops the count back to 0.
        removeRow(window, w.messages, 0);
        // Row 0 again: after the first removal the remaining drive has moved up to that row.
        removeRow(window, w.messages, 0);
        QCOMPARE(window.plan().configCount(), 0u);
        QCOMPARE(rows(window), QStringList{});
    }

    // A freed slot keeps its drive name, and the duplicate check still counts it. Only the slot
    // being filled is exempt from the check, so its old drive can be added again.
    void aDriveOfAFreeSlotIsRefusedUntilTheSlotIsReused()
    {
        Window w(3);
        Main& window = *w.window;
        for (int i = 0; i < 3; ++i) QVERIFY(addDrive(window, {w.drives.root(i)}));
        removeRow(window, w.messages, 0);
        // The second removal also names row 0, which by now is slot 1. Slots 0 and 1 are free
        // afterwards and slot 2 still holds the third drive.
        removeRow(window, w.messages, 0);
        QCOMPARE(rows(window), QStringList{row(1, w.drives.root(2), "No|0.138 MB/s|0.138 MB/s")});
        // Drops the two removal questions, so that the comparison below sees only the messages of
        // the add.
        w.messages.clear();

        // The Add fills slot 0; the free slot 1 still carries the second drive.
        rkModalAnswer<DriveDlg> add([&](DriveDlg* dialog) {
            fill(dialog, {w.drives.root(1)});
            rkClickButton(*dialog, rkQtDialogView::kIdOk);
            // The refusal has to leave the dialog open for the next try. A failing QVERIFY in here
            // returns from the callback only, not from the test function.
            QVERIFY(dialog->isVisible());
            // Refused for the ordinary reason: the third drive is still configured in slot 2.
            fill(dialog, {w.drives.root(2)});
            rkClickButton(*dialog, rkQtDialogView::kIdOk);
            QVERIFY(dialog->isVisible());
            // Accepted, since slot 0 is the one being filled and its own old name does not count.
            // Two cameras give 2 * 1024 / 8192 * 1.1 = 0.275.
            fill(dialog, {w.drives.root(0), "2"});
            rkClickButton(*dialog, rkQtDialogView::kIdOk);
        });
        rkClickButton(window, Main::kIdAddDrive);
        QVERIFY(add.ran() && !add.leftOpen());
        QCOMPARE(w.messages.shown(), (QStringList{kAlreadyExists, kAlreadyExists}));
        QCOMPARE(rows(window), (QStringList{row(1, w.drives.root(0), "No|0.275 MB/s|0.275 MB/s"),
                                            row(2, w.drives.root(2), "No|0.138 MB/s|0.138 MB/s")}));
        QCOMPARE(window.plan().configCount(), 3u);
    }

    // When editing, the duplicate check skips the slot being edited, so a drive can be saved with
    // new figures, while the drive of another slot is refused. Moving to a drive that no slot uses
    // is allowed.
    void editKeepsItsOwnDriveButRefusesAnotherSlotsDrive()
    {
        Window w(3);
        Main& window = *w.window;
        QVERIFY(addDrive(window, {w.drives.root(0)}));
        QVERIFY(addDrive(window, {w.drives.root(1)}));
        selectRow(window, 1);
        rkModalAnswer<DriveDlg> edit([&](DriveDlg* dialog) {
            fill(dialog, {w.drives.root(0), "3"});
            rkClickButton(*dialog, rkQtDialogView::kIdOk);
            QVERIFY(dialog->isVisible());
            // The slot's own drive with three cameras instead of one: 3 * 1024 / 8192 * 1.1 =
            // 0.4125, shown as 0.413.
            fill(dialog, {w.drives.root(1), "3"});
            rkClickButton(*dialog, rkQtDialogView::kIdOk);
        });
        rkClickButton(window, Main::kIdEditDrive);
        QVERIFY(edit.ran() && !edit.leftOpen());
        QCOMPARE(w.messages.shown(), QStringList{kAlreadyExists});
        QCOMPARE(rows(window), (QStringList{row(1, w.drives.root(0), "No|0.138 MB/s|0.138 MB/s"),
                                            row(2, w.drives.root(1), "No|0.413 MB/s|0.413 MB/s")}));

        selectRow(window, 1);
        rkModalAnswer<DriveDlg> move([&](DriveDlg* dialog) {
            fill(dialog, {w.drives.root(2), "3"});
            rkClickButton(*dialog, rkQtDialogView::kIdOk);
        });
        rkClickButton(window, Main::kIdEditDrive);
        QVERIFY(move.ran() && !move.leftOpen());
        QCOMPARE(rows(window).last(), row(2, w.drives.root(2), "No|0.413 MB/s|0.413 MB/s"));
    }

    void aCancelledAddChangesNothing()
    {
        Window w(2);
        Main& window = *w.window;
        QVERIFY(addDrive(window, {w.drives.root(0)}));
        const QStringList before = rows(window);
        w.messages.answer(rkAnswerYes);
        rkModalAnswer<DriveDlg> add([&](DriveDlg* dialog) {
            // A complete and valid entry, so only Cancel can be what keeps it out of the plan.
            fill(dialog, {w.drives.root(1)});
            rkClickButton(*dialog, rkQtDialogView::kIdCancel);
        });
        rkClickButton(window, Main::kIdAddDrive);
        QVERIFY(add.ran() && !add.leftOpen());
        QCOMPARE(rows(window), before);
        QCOMPARE(window.plan().configCount(), 1u);
        // Slot 1 can be read although the count is 1, as the plan has eight slots. It shows that
        // the cancelled entry was not written there either.
        QCOMPARE(window.plan().configs()[1].isConfigured(), false);
    }

    void commandsWithoutTheirPrerequisiteExplainThemselves_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("message");
        // The ids are cast to int because Qt Test requires each value to have exactly the type of
        // its column.
        QTest::newRow("remove") << int(Main::kIdRemoveDrive)
                                << "Validation Error: Please select drive configuration to delete";
        QTest::newRow("edit") << int(Main::kIdEditDrive)
                              << "Validation Error: Please select drive configuration to edit";
        QTest::newRow("throughput test")
            << int(Main::kIdStartThroughputTest)
            << "Validation Error: Please add at least 1 drive configuration to start the tests";
    }

    void commandsWithoutTheirPrerequisiteExplainThemselves()
    {
        QFETCH(int, command);
        QFETCH(QString, message);
        Window w(2);
        // The callback is empty because only ran() matters: it tells whether the command opened a
        // dialog in spite of the missing prerequisite. If one opened, the check below fails.
        rkModalAnswer<rkQtDialogView> anyDialog([](rkQtDialogView*) {});
        rkClickButton(*w.window, command);
        QCOMPARE(w.messages.shown(), QStringList{message});
        QVERIFY(!anyDialog.ran());
    }

    void removeAnsweredNoKeepsTheRow()
    {
        Window w(1);
        QVERIFY(addDrive(*w.window, {w.drives.root(0)}));
        // No row is selected by hand: the added row is already selected, so the click reaches the
        // question instead of the message asking for a selection.
        w.messages.answer(rkAnswerNo);
        rkClickButton(*w.window, Main::kIdRemoveDrive);
        QCOMPARE(w.messages.shown(), QStringList{kRemoveQuestion});
        QCOMPARE(rows(*w.window).size(), 1);
        QCOMPARE(w.window->plan().configCount(), 1u);
    }

    void aRefusedFileSizeStopsOnlyTheFileCopyTest_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("warning");
        const QString range = QStringLiteral("Korvel Storage Throughput Test: Enter an integer between 1 and 65000.");
        // The two numbers lie just outside the range, one on each side of 1 to 65000. Empty text
        // is not a number at all and has its own message.
        QTest::newRow("0") << "0" << range;
        QTest::newRow("65001") << "65001" << range;
        QTest::newRow("empty") << ""
                               << "Korvel Storage Throughput Test: Enter a positive integer.";
    }

    void aRefusedFileSizeStopsOnlyTheFileCopyTest()
    {
        QFETCH(QString, size);
        QFETCH(QString, warning);
        Window w(2);
        Main& window = *w.window;
        // Added before the refused size is typed, because adding refreshes the list and the
        // refresh rewrites the size field.
        QVERIFY(addDrive(window, {w.drives.root(0)}));
        find<QLineEdit>(window, Main::kIdFileSize)->setText(size);

        {
            // The block ends this watch for any dialog before the validation dialog is expected
            // below.
            rkModalAnswer<rkQtDialogView> anyDialog([](rkQtDialogView*) {});
            rkClickButton(window, Main::kIdStartFileCopyTest);
            QCOMPARE(w.messages.shown(), QStringList{warning});
            QVERIFY(!anyDialog.ran());
        }

        w.messages.clear();
        rkModalAnswer<rkDlgTestValidation> validation(
            [](rkDlgTestValidation* dialog) { dialog->done(QDialog::Rejected); });
        // The same warning appears, but the throughput test goes on to its validation. The file
        // size stops only the file copy test.
        rkClickButton(window, Main::kIdStartThroughputTest);
        QCOMPARE(w.messages.shown(), QStringList{warning});
        QVERIFY(validation.ran());
        // Starting a test leaves the refused text as typed, unlike a list refresh, which writes
        // the stored number back.
        QCOMPARE(find<QLineEdit>(window, Main::kIdFileSize)->text(), size);
    }

    // Where names are case-sensitive, roots that differ in letter case are two drives, and a
    // root that merely begins like the stored one is another drive.
    // A mount point inside a configured drive's test folder, or holding one in its own, would lose
    // its files when that folder is emptied: the drive list never offers it, except to the drive
    // it nests with when that one is edited.
    void mountPointsNestedInATestFolderAreNotOffered()
    {
        rkTestFolder outer, unrelated;
        // Lies below the outer drive's KorvelRecordingTest folder, so emptying that folder would
        // delete this root as well. The unrelated root serves as the control that is offered in
        // every case.
        const std::string inner = outer.root() + "KorvelRecordingTest/sub/";
        std::filesystem::create_directories(inner);
        const QString outerRoot = QString::fromStdString(outer.root());
        const QString innerRoot = QString::fromStdString(inner);
        const QString otherRoot = QString::fromStdString(unrelated.root());
        // Created before the window, and used instead of Window, because this test needs roots
        // that nest. The order given here is the order expected in the combo.
        const rkListedRoots listed({outer.root(), inner, unrelated.root()});
        rkMessageBoxAnswers messages;
        Main window;
        window.show();
        // Opens the add or edit dialog, copies the drive list and cancels, so the plan stays as it
        // was. The copy is made inside the callback, while the dialog is open, and the result
        // stays empty if no dialog opens.
        const auto offered = [&](bool edit) {
            QStringList items;
            rkModalAnswer<DriveDlg> dialog([&](DriveDlg* opened) {
                auto* drives = find<QComboBox>(*opened, DriveDlg::kIdDrive);
                for (int i = 0; i < drives->count(); ++i) items << drives->itemText(i);
                messages.answer(rkAnswerYes);
                rkClickButton(*opened, rkQtDialogView::kIdCancel);
            });
            rkClickButton(window, edit ? Main::kIdEditDrive : Main::kIdAddDrive);
            return items;
        };

        QVERIFY(addDrive(window, {outerRoot}));
        // The configured drive itself is still offered. A duplicate is refused only on OK, whereas
        // a nested root is left out of the list.
        QCOMPARE(offered(false), (QStringList{outerRoot, otherRoot}));
        selectRow(window, 0);
        // Now the outer drive is the one being edited. Choosing the inner root would replace it,
        // so the two would not be configured together.
        QCOMPARE(offered(true), (QStringList{outerRoot, innerRoot, otherRoot}));

        messages.answer(rkAnswerYes);
        rkClickButton(window, Main::kIdRemoveDrive);
        // Nor is the drive that holds a configured one in its test folder.
        QVERIFY(addDrive(window, {innerRoot}));
        QCOMPARE(offered(false), (QStringList{innerRoot, otherRoot}));
    }

    // Roots are compared as whole, case-sensitive text in three places: the duplicate check, the
    // choice preset by Edit, and the removal of a row.
    void storedRootsAreMatchedExactly()
    {
        const QString upper = QStringLiteral("/mnt/Cams/");
        const QString lower = QStringLiteral("/mnt/cams/");
        // Held by pointer so that the test can end this list halfway and put another in its place.
        auto listed =
            std::make_unique<rkListedRoots>(std::vector<std::string>{upper.toStdString(), lower.toStdString()});
        rkMessageBoxAnswers messages;
        Main window;
        window.show();
        QVERIFY(addDrive(window, {upper, "2"}));
        QVERIFY(addDrive(window, {lower, "4"}));
        QCOMPARE(messages.shown(), QStringList{});

        // Edit preselects the stored root itself; saving it unchanged is no duplicate.
        selectRow(window, 1);
        QString preselected;
        rkModalAnswer<DriveDlg> edit([&](DriveDlg* dialog) {
            preselected = find<QComboBox>(*dialog, DriveDlg::kIdDrive)->currentText();
            rkClickButton(*dialog, rkQtDialogView::kIdOk);
        });
        rkClickButton(window, Main::kIdEditDrive);
        QVERIFY(edit.ran() && !edit.leftOpen());
        QCOMPARE(preselected, lower);
        QCOMPARE(messages.shown(), QStringList{});
        QCOMPARE(rows(window),
                 (QStringList{row(1, upper, "No|0.275 MB/s|0.275 MB/s"), row(2, lower, "No|0.550 MB/s|0.550 MB/s")}));

        // Removing the second row removes that drive, not the one that differs in case.
        messages.answer(rkAnswerYes);
        // Row 1 is the lower-case root. A comparison that ignored case could have removed the
        // upper-case one, which comes first.
        selectRow(window, 1);
        rkClickButton(window, Main::kIdRemoveDrive);
        QCOMPARE(rows(window), QStringList{row(1, upper, "No|0.275 MB/s|0.275 MB/s")});

        // A stored root no longer listed opens with the first listed drive, not with a longer
        // root that begins like it.
        listed.reset();
        // The stored "/mnt/Cams/" is in neither entry as a whole, but the second one begins with
        // it. A prefix match would preselect "/mnt/Cams/old/"; the expected result is the first
        // entry.
        const rkListedRoots moved({"/mnt/a/", "/mnt/Cams/old/"});
        selectRow(window, 0);
        rkModalAnswer<DriveDlg> reopen([&](DriveDlg* dialog) {
            preselected = find<QComboBox>(*dialog, DriveDlg::kIdDrive)->currentText();
            messages.answer(rkAnswerYes);
            rkClickButton(*dialog, rkQtDialogView::kIdCancel);
        });
        rkClickButton(window, Main::kIdEditDrive);
        QVERIFY(reopen.ran() && !reopen.leftOpen());
        QCOMPARE(preselected, QStringLiteral("/mnt/a/"));
    }

    // A list refresh reads the file size and writes the stored value back, so a refused text
    // gives way to the number the next test would use.
    void aListRefreshWritesTheStoredFileSizeBack_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("shown");
        const QString range = QStringLiteral("Korvel Storage Throughput Test: Enter an integer between 1 and 65000.");
        const QString notANumber = QStringLiteral("Korvel Storage Throughput Test: Enter a positive integer.");
        // The 64 comes from the test itself, which stores it before typing the refused text. Text
        // that gives no number leaves that value alone.
        QTest::newRow("empty") << "" << notANumber << "64";
        QTest::newRow("beyond 32 bits") << "99999999999" << notANumber << "64";
        // This text is a number, so it is stored although the range check warns: the field shows
        // 70000, not the earlier 64, and loses its leading zero.
        QTest::newRow("out of range, leading zero") << "070000" << range << "70000";
        QTest::newRow("accepted, leading zeros") << "0032" << QString() << "32";
    }

    void aListRefreshWritesTheStoredFileSizeBack()
    {
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        QFETCH(QString, shown);
        Window w(2);
        Main& window = *w.window;
        auto* size = find<QLineEdit>(window, Main::kIdFileSize);
        // The first add refreshes the list and so stores 64. The second add, after the new text is
        // typed, is the refresh under test.
        size->setText(QStringLiteral("64"));
        QVERIFY(addDrive(window, {w.drives.root(0)}));
        size->setText(typed);
        QVERIFY(addDrive(window, {w.drives.root(1)}));
        QCOMPARE(w.messages.shown(), warning.isEmpty() ? QStringList{} : QStringList{warning});
        QCOMPARE(size->text(), shown);
    }

    void throughputTestFollowsOnlyAnAcceptedValidation_data()
    {
        QTest::addColumn<int>("validationResult");
        QTest::addColumn<bool>("testRuns");
        QTest::newRow("accepted") << int(QDialog::Accepted) << true;
        QTest::newRow("aborted") << int(QDialog::Rejected) << false;
    }

    void throughputTestFollowsOnlyAnAcceptedValidation()
    {
        QFETCH(int, validationResult);
        QFETCH(bool, testRuns);
        Window w(1);
        QVERIFY(addDrive(*w.window, {w.drives.root(0)}));
        // Both answers are set up before the single click, because the validation and the test
        // that follows it open one after the other within that click.
        rkModalAnswer<rkDlgTestValidation> validation(
            [&](rkDlgTestValidation* dialog) { dialog->done(validationResult); });
        rkModalAnswer<rkDlgTestResult> test([](rkDlgTestResult* dialog) { dialog->done(QDialog::Rejected); });
        rkClickButton(*w.window, Main::kIdStartThroughputTest);
        QVERIFY(validation.ran());
        QCOMPARE(test.ran(), testRuns);
        QCOMPARE(w.messages.shown(), QStringList{});
    }

    // Each entry of the mode list opens its own test after the validation: the throughput test in
    // its mode, or the recording check (-1).
    void eachModeOpensItsTestAfterItsValidation_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("testMode");
        QTest::newRow("write and read") << QStringLiteral("Data Write and Read Test") << int(rkTestMode::writeAndRead);
        QTest::newRow("read") << QStringLiteral("Data Read Test") << int(rkTestMode::read);
        // The value -1 stands for "no throughput test". The checks below separate the two cases by
        // sign, so they need the rkTestMode values listed here not to be negative.
        QTest::newRow("recording check") << QStringLiteral("Recording Check") << -1;
    }
    void eachModeOpensItsTestAfterItsValidation()
    {
        QFETCH(QString, entry);
        QFETCH(int, testMode);
        Window w(1);
        QVERIFY(addDrive(*w.window, {w.drives.root(0)}));
        auto* mode = find<QComboBox>(*w.window, Main::kIdModeList);
        mode->setCurrentIndex(mode->findText(entry, Qt::MatchExactly));
        QCOMPARE(mode->currentText(), entry);
        // Stays -1 if no throughput test opens, which is the value expected for the recording
        // check.
        int tested = -1;
        bool checked = false;
        rkModalAnswer<rkDlgTestValidation> validation(
            [&](rkDlgTestValidation* dialog) { dialog->done(QDialog::Accepted); });
        rkModalAnswer<rkDlgTestResult> test([&](rkDlgTestResult* dialog) {
            // Read inside the callback, while the dialog is certain to exist. It shows that the
            // chosen entry reached the test as its mode.
            tested = static_cast<int>(dialog->record().mode());
            dialog->done(QDialog::Rejected);
        });
        rkModalAnswer<rkDlgRecordingCheck> check([&](rkDlgRecordingCheck* dialog) {
            checked = dialog->windowTitle() == QStringLiteral("Recording Check");
            dialog->done(QDialog::Rejected);
        });
        rkClickButton(*w.window, Main::kIdStartThroughputTest);
        QVERIFY(validation.ran());
        // Exactly one of the two dialogs may open: a throughput test for a mode of 0 or more, the
        // recording check for -1.
        QCOMPARE(test.ran(), testMode >= 0);
        QCOMPARE(tested, testMode);
        QCOMPARE(check.ran(), testMode < 0);
        QCOMPARE(checked, testMode < 0);
        QCOMPARE(w.messages.shown(), QStringList{});
    }

    void fileCopyTestOpensOnlyWithADrive()
    {
        {
            // No drive configuration is added, so the file copy test needs only an available drive
            // and an accepted file size.
            Window w(2);
            find<QLineEdit>(*w.window, Main::kIdFileSize)->setText(QStringLiteral("1"));
            rkModalAnswer<rkDlgTestResultFileCopy> copy(
                [](rkDlgTestResultFileCopy* dialog) { dialog->done(QDialog::Rejected); });
            rkClickButton(*w.window, Main::kIdStartFileCopyTest);
            QVERIFY(copy.ran());
            QCOMPARE(w.messages.shown(), QStringList{});
        }
        {
            // With no drive at all, the file size still holds its accepted default of 128, so the
            // missing drive is the only message.
            Window w(0);
            rkModalAnswer<rkQtDialogView> anyDialog([](rkQtDialogView*) {});
            rkClickButton(*w.window, Main::kIdStartFileCopyTest);
            QCOMPARE(w.messages.shown(), QStringList{kNoDrive});
            QVERIFY(!anyDialog.ran());
        }
    }

    // The Cancel button, the Escape key and closing the window all lead to the same question. No
    // keeps the window open, and Yes closes it with the result Rejected.
    void closeAsksFirst()
    {
        Window w(1);
        const QString question = QStringLiteral("Confirmation: Do you want to close the application?");
        w.messages.answer(rkAnswerNo);
        rkClickButton(*w.window, rkQtDialogView::kIdCancel);
        QVERIFY(w.window->isVisible());
        // One answer is queued for each attempt, and the three questions compared at the end show
        // that no attempt skips the question or asks it twice.
        w.messages.answer(rkAnswerNo);
        QTest::keyClick(w.window.get(), Qt::Key_Escape);
        QVERIFY(w.window->isVisible());
        w.messages.answer(rkAnswerYes);
        w.window->close();
        QVERIFY(!w.window->isVisible());
        QCOMPARE(w.window->result(), int(QDialog::Rejected));
        QCOMPARE(w.messages.shown(), (QStringList{question, question, question}));
    }

    void aboutEntryOpensTheAboutBox()
    {
        Window w(1);
        QAction* about = w.window->aboutAction();
        QCOMPARE(about->text(), QStringLiteral("&About..."));
        QVERIFY(w.window->actions().contains(about));
        // With this policy Qt builds the context menu from the widget's own actions. Both checks
        // are needed: the action has to be in the list and the policy has to show it.
        QCOMPARE(w.window->contextMenuPolicy(), Qt::ActionsContextMenu);

        QString version, attribution, caption;
        // The texts are copied out during the callback, since the box has closed by the time
        // trigger() returns and they are compared.
        rkModalAnswer<CAboutDlg> box([&](CAboutDlg* dialog) {
            caption = dialog->windowTitle();
            version = find<QLabel>(*dialog, CAboutDlg::kIdVersion)->text();
            attribution = find<QLabel>(*dialog, CAboutDlg::kIdAttribution)->text();
            rkClickButton(*dialog, rkQtDialogView::kIdOk);
        });
        about->trigger();
        QVERIFY(box.ran() && !box.leftOpen());
        QCOMPARE(caption, QStringLiteral("About"));
        QCOMPARE(version, QStringLiteral("V%1.%2.%3.%4")
                              .arg(KORVEL_VERSION_MAJOR)
                              .arg(KORVEL_VERSION_MINOR)
                              .arg(KORVEL_VERSION_PATCH)
                              .arg(KORVEL_VERSION_TWEAK));
        // The comparison above uses the same macros as its expected value, so a macro that is not
        // a plain number could pass it. This pattern requires four numbers separated by dots.
        QVERIFY(QRegularExpression(QStringLiteral("^V\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch());
        QCOMPARE(attribution, QStringLiteral("Powered By: https://korvel.example"));
        QCOMPARE(w.messages.shown(), QStringList{});
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. The
// .moc include below is needed because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(rkMainWindowTest)
#include "rkMainWindowTest.moc"
