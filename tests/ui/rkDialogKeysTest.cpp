/*
 * Opens the program's dialogs one at a time, sends a key to the focused control and compares what
 * followed with a list of expected texts. openDialog builds a dialog together with the objects it
 * leans on. Outcome then records message boxes, opened dialogs, menus and the dialog's end as
 * strings in the order they happen, and answers or closes what appears, so that no test waits for
 * a person. The rows of the data function hold the expected behaviour; two further tests look at
 * the focus on opening and at the default button after a child dialog.
 */
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "drives/rkTestMode.h"
#include "rkUiTestSupport.h"
#include "ui/CAboutDlg.h"
#include "ui/CKorvelStorageThroughputTestDlg.h"
#include "ui/rkDesktopLook.h"
#include "ui/rkDlgDriveConfig.h"
#include "ui/rkDlgTestResult.h"
#include "ui/rkDlgTestResultFileCopy.h"
#include "ui/rkDlgTestValidation.h"

namespace {

using Main = CKorvelStorageThroughputTestDlg;
using DriveDlg = rkDlgDriveConfig;

// A root that exists nowhere: validation and the file copy fail on it and stay open.
const std::string kMissingRoot = "/nonexistent/korvel-keys-test/";

// One dialog of the program, opened as its caller opens it, with whatever it needs kept alive.
struct OpenDialog {
    // Members are destroyed in reverse order, so the dialog, declared after this list, goes before
    // the objects it holds pointers to. Swapping the two would leave it with dangling pointers
    // while it is being destroyed.
    std::vector<std::shared_ptr<void>> keepAlive;
    std::unique_ptr<rkQtDialogView> dialog;
};

// Returns the same pointer with its type, so the caller can go on using the object. The list holds
// it as shared_ptr<void>, which still destroys it as a T, and the object's address stays the same
// when the list grows or moves.
template <typename T>
std::shared_ptr<T> keep(OpenDialog& open, std::shared_ptr<T> object)
{
    open.keepAlive.push_back(object);
    return object;
}

// The names are those in the "dialog" column of the data rows. A name without a branch leaves the
// dialog null, and the tests dereference it, so a new name needs its branch here before a row uses
// it.
OpenDialog openDialog(const QString& name)
{
    OpenDialog open;
    keep(open, std::make_shared<rkTestDrives>(2));
    if (name == "main") {
        open.dialog = std::make_unique<Main>();
    } else if (name == "drive configuration") {
        auto owner = keep(open, std::make_shared<Main>());
        auto slot = keep(open, std::make_shared<rkDriveConfig>());
        // The dialog is given plain pointers to the slot and the owner window, which is why both
        // went through keep first.
        open.dialog = std::make_unique<DriveDlg>(slot.get(), owner.get(), false);
    } else if (name == "validation") {
        auto plan = keep(open, std::make_shared<std::vector<rkDriveConfig>>());
        plan->push_back(rkPlanSlot(kMissingRoot, 1, 32));
        open.dialog = std::make_unique<rkDlgTestValidation>(rkTestSettings{*plan, 1, rkTestMode::write}, nullptr,
                                                            rkValidationPauses{});
    } else if (name == "file copy") {
        open.dialog = std::make_unique<rkDlgTestResultFileCopy>(QString::fromStdString(kMissingRoot),
                                                                QString::fromStdString(kMissingRoot), 1);
    } else if (name == "test result") {
        // No drive takes part, so the test runs its minute without touching a disk.
        auto plan = keep(open, std::make_shared<std::vector<rkDriveConfig>>());
        plan->push_back(rkPlanSlot(kMissingRoot, 1, 32, true));
        open.dialog = std::make_unique<rkDlgTestResult>(rkTestSettings{*plan, 1, rkTestMode::write});
    } else if (name == "about") {
        open.dialog = std::make_unique<CAboutDlg>();
    }
    return open;
}

// What a key did: the message boxes it asked, the dialogs and menus it opened (each closed again
// at once), and how it ended the dialog.
class Outcome {
public:
    // Create it after the dialog and before the first key: it takes over the program's message
    // boxes for as long as it lives. Only one may exist at a time, because a second would replace
    // the first one's answers and clear the function when it ends.
    explicit Outcome(rkQtDialogView& dialog)
        : messages_([this](const rkAskedBox& box) {
              // The form is "caption: text", as the rows spell it: "Confirmation: Do you want to
              // close the application?".
              seen << box.caption + ": " + box.text;
              // No to a question keeps the dialog open, so a row can expect the question alone; a
              // box with other buttons gets OK.
              return box.buttons == rkMessageButtons::yesNo ? rkAnswerNo : rkAnswerOk;
          })
    {
        // The number is QDialog's result: "ends 1" for accepted, "ends 0" for rejected.
        QObject::connect(&dialog, &QDialog::finished, &dialog,
                         [this](int result) { seen << QStringLiteral("ends %1").arg(result); });
        // A timer also fires inside a nested event loop. When a key opens a dialog or menu that
        // runs its own loop, the key's handler has not returned yet, and code placed after the key
        // click could not close what opened; this poll can.
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this, &dialog] {
            // The popup of a drop-down list is a popup widget too, but no QMenu, so the cast
            // passes over it.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                QStringList entries;
                for (QAction* action : menu->actions())
                    if (!action->isSeparator()) entries << action->text();
                // The texts keep their "&" marks, so the main window's entry is recorded as "menu:
                // &About..."; several entries would be joined with commas.
                seen << QStringLiteral("menu: ") + entries.join(QLatin1Char(','));
                // A menu from the keyboard opens at the focused control, inside the dialog.
                if (!dialog.frameGeometry().contains(menu->pos())) seen << QStringLiteral("menu beside the dialog");
                menu->close();
            }
            QWidget* modal = QApplication::activeModalWidget();
            // The dialog under test may itself be the active modal widget; without the comparison
            // the poll would end it and report it as opened.
            if (auto* opened = qobject_cast<QDialog*>(modal); opened && opened != &dialog) {
                // Rows name an opened dialog by its object name, as in "opens dialog129".
                seen << QStringLiteral("opens ") + opened->objectName();
                // Ended within the same tick as it is recorded, so that the next poll does not
                // list it again, and as rejected, the way a person's Cancel would end it.
                opened->done(QDialog::Rejected);
            }
        });
        poll_.start();
    }

    // Declared before messages_ and poll_, whose callbacks append to it, so that it is built
    // before them and outlives them.
    QStringList seen;

private:
    rkMessageBoxAnswers messages_;
    QTimer poll_;
};

// Shows the window (where it is not shown yet) and waits until it has the keyboard, as a person's
// click would give it.
bool activated(QWidget& window)
{
    window.show();
    window.activateWindow();
    // Without an active window QApplication::focusWidget() is null, so callers must verify this
    // result before they look at the focus or send keys. It is false when the window has not
    // become active within Qt's default timeout.
    return QTest::qWaitForWindowActive(&window);
}

}  // namespace

class rkDialogKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { rkApplyDesktopLook(); }

    // The focused push button takes Enter and Space; Enter on any other control goes to the
    // default button; Esc is the cancel command of each dialog.
    void eachKeyDoesWhatTheFocusedControlSays_data()
    {
        // Qt Test runs the slot of the same name without "_data" once for each row, and QFETCH
        // there finds the columns by these names. A value's type must match its column's exactly,
        // hence the int() around the control ids, keys and modifiers.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("outcome");

        // Held as an int, not as the enum, to match the "modifiers" column.
        const int none = Qt::NoModifier;
        const QString closeQuestion = QStringLiteral("Confirmation: Do you want to close the application?");
        const QString aboutMenu = QStringLiteral("menu: &About...");
        // A new main window has no drive selected, so Edit Drive answers with an error box. That
        // box alone is expected: nothing opens and the window stays.
        QTest::newRow("main: Enter on Edit Drive")
            << "main" << int(Main::kIdEditDrive) << int(Qt::Key_Return) << none
            << QStringList{"Validation Error: Please select drive configuration to edit"};
        // The keypad's Enter is a key code of its own, Key_Enter with the keypad modifier, where
        // the main one is Key_Return; a handler that knew only one of them would fail here or in
        // the rows beside it.
        QTest::newRow("main: keypad Enter on Add Drive") << "main" << int(Main::kIdAddDrive) << int(Qt::Key_Enter)
                                                         << int(Qt::KeypadModifier) << QStringList{"opens dialog129"};
        QTest::newRow("main: Space on Remove Drive")
            << "main" << int(Main::kIdRemoveDrive) << int(Qt::Key_Space) << none
            << QStringList{"Validation Error: Please select drive configuration to delete"};
        QTest::newRow("main: Enter on Start Throughput Test")
            << "main" << int(Main::kIdStartThroughputTest) << int(Qt::Key_Return) << none
            << QStringList{"Validation Error: Please add at least 1 drive configuration to start the tests"};
        QTest::newRow("main: Enter on Start File Copy Test")
            << "main" << int(Main::kIdStartFileCopyTest) << int(Qt::Key_Return) << none
            << QStringList{"opens dialog132"};
        // This row and the next two put the focus on controls that are no push buttons. The close
        // question shows that Enter reached the default button.
        QTest::newRow("main: Enter on the duration list goes to Close")
            << "main" << int(Main::kIdDurationList) << int(Qt::Key_Return) << none << QStringList{closeQuestion};
        QTest::newRow("main: Enter on the drive list goes to Close")
            << "main" << int(Main::kIdConfigList) << int(Qt::Key_Return) << none << QStringList{closeQuestion};
        QTest::newRow("main: Enter on the file size goes to Close")
            << "main" << int(Main::kIdFileSize) << int(Qt::Key_Return) << none << QStringList{closeQuestion};
        QTest::newRow("main: Enter on Close")
            << "main" << int(rkQtDialogView::kIdCancel) << int(Qt::Key_Return) << none << QStringList{closeQuestion};
        // The focus is on Add Drive, so the close question can only come from Esc and not from a
        // press of Close.
        QTest::newRow("main: Esc") << "main" << int(Main::kIdAddDrive) << int(Qt::Key_Escape) << none
                                   << QStringList{closeQuestion};
        // The context menu is asked for in two ways, Shift+F10 and the menu key, and from
        // different kinds of control, since a list or drop-down list could take the key for
        // itself.
        QTest::newRow("main: Shift+F10 on a button") << "main" << int(Main::kIdEditDrive) << int(Qt::Key_F10)
                                                     << int(Qt::ShiftModifier) << QStringList{aboutMenu};
        QTest::newRow("main: Shift+F10 on the drive list") << "main" << int(Main::kIdConfigList) << int(Qt::Key_F10)
                                                           << int(Qt::ShiftModifier) << QStringList{aboutMenu};
        QTest::newRow("main: Shift+F10 on a drop-down list") << "main" << int(Main::kIdSourceList) << int(Qt::Key_F10)
                                                             << int(Qt::ShiftModifier) << QStringList{aboutMenu};
        QTest::newRow("main: the menu key on the drive list")
            << "main" << int(Main::kIdConfigList) << int(Qt::Key_Menu) << none << QStringList{aboutMenu};
        QTest::newRow("main: the menu key on Close")
            << "main" << int(rkQtDialogView::kIdCancel) << int(Qt::Key_Menu) << none << QStringList{aboutMenu};

        // The texts are compared whole, caption and line breaks included, so rewording a question
        // in a dialog means changing it here too.
        const QString cancelQuestion =
            QStringLiteral("Confirmation: Do you want to cancel adding new drive configuration?");
        QTest::newRow("drive configuration: Enter on Cancel")
            << "drive configuration" << int(rkQtDialogView::kIdCancel) << int(Qt::Key_Return) << none
            << QStringList{cancelQuestion};
        QTest::newRow("drive configuration: Space on Cancel")
            << "drive configuration" << int(rkQtDialogView::kIdCancel) << int(Qt::Key_Space) << none
            << QStringList{cancelQuestion};
        // Add ends the dialog without a question: a message box would put another entry before
        // "ends 1" and fail the row.
        QTest::newRow("drive configuration: Enter on Add") << "drive configuration" << int(rkQtDialogView::kIdOk)
                                                           << int(Qt::Key_Return) << none << QStringList{"ends 1"};
        QTest::newRow("drive configuration: Enter on the drive list goes to Add")
            << "drive configuration" << int(DriveDlg::kIdDrive) << int(Qt::Key_Return) << none << QStringList{"ends 1"};
        QTest::newRow("drive configuration: Enter on the camera count goes to Add")
            << "drive configuration" << int(DriveDlg::kIdCameraCount) << int(Qt::Key_Return) << none
            << QStringList{"ends 1"};
        QTest::newRow("drive configuration: Enter on the check box goes to Add")
            << "drive configuration" << int(DriveDlg::kIdIgnore) << int(Qt::Key_Return) << none
            << QStringList{"ends 1"};
        // Esc is sent from the camera count, so the question shows that an input field does not
        // swallow the key.
        QTest::newRow("drive configuration: Esc") << "drive configuration" << int(DriveDlg::kIdCameraCount)
                                                  << int(Qt::Key_Escape) << none << QStringList{cancelQuestion};

        const QString abortValidation = QStringLiteral(
            "Confirmation: This will stop the validation and will stop the test.\nDo you want to continue?");
        QTest::newRow("validation: Enter on Abort") << "validation" << int(rkQtDialogView::kIdCancel)
                                                    << int(Qt::Key_Return) << none << QStringList{abortValidation};
        QTest::newRow("validation: Space on Abort") << "validation" << int(rkQtDialogView::kIdCancel)
                                                    << int(Qt::Key_Space) << none << QStringList{abortValidation};
        QTest::newRow("validation: Esc") << "validation" << int(rkQtDialogView::kIdCancel) << int(Qt::Key_Escape)
                                         << none << QStringList{abortValidation};

        const QString abortCopy = QStringLiteral("Confirmation: This will stop the test.\nDo you want to continue?");
        QTest::newRow("file copy: Enter on Abort")
            << "file copy" << int(rkQtDialogView::kIdCancel) << int(Qt::Key_Return) << none << QStringList{abortCopy};
        QTest::newRow("file copy: Esc") << "file copy" << int(rkQtDialogView::kIdCancel) << int(Qt::Key_Escape) << none
                                        << QStringList{abortCopy};

        // Expected because the test is still in its minute when the key arrives; the answer No
        // lets it run on.
        const QString stopQuestion = QStringLiteral(
            "Confirmation: The test is not completed yet. This will end the test.\nDo you want to continue?");
        QTest::newRow("test result: Enter on Stop Test") << "test result" << int(rkQtDialogView::kIdCancel)
                                                         << int(Qt::Key_Return) << none << QStringList{stopQuestion};
        QTest::newRow("test result: Space on Stop Test") << "test result" << int(rkQtDialogView::kIdCancel)
                                                         << int(Qt::Key_Space) << none << QStringList{stopQuestion};
        // The dialog's only button is the one Enter can mean.
        QTest::newRow("test result: Enter on the rate list goes to Stop Test")
            << "test result" << 1013 << int(Qt::Key_Return) << none << QStringList{stopQuestion};
        // 1013 is the control id of the rate list. With the focus there, Esc has to work without
        // the button's help.
        QTest::newRow("test result: Esc")
            << "test result" << 1013 << int(Qt::Key_Escape) << none << QStringList{stopQuestion};
        const QString reportMenu = QStringLiteral("menu: Save Report...");
        QTest::newRow("test result: Shift+F10 on the rate list")
            << "test result" << 1013 << int(Qt::Key_F10) << int(Qt::ShiftModifier) << QStringList{reportMenu};
        QTest::newRow("test result: Shift+F10 on Stop Test")
            << "test result" << int(rkQtDialogView::kIdCancel) << int(Qt::Key_F10) << int(Qt::ShiftModifier)
            << QStringList{reportMenu};
        QTest::newRow("test result: the menu key on the rate list")
            << "test result" << 1013 << int(Qt::Key_Menu) << none << QStringList{reportMenu};

        QTest::newRow("about: Enter on OK")
            << "about" << int(rkQtDialogView::kIdOk) << int(Qt::Key_Return) << none << QStringList{"ends 1"};
        // Both keys close this dialog unasked, and only the result tells them apart: 1 for OK, 0
        // for Esc.
        QTest::newRow("about: Esc") << "about" << int(rkQtDialogView::kIdOk) << int(Qt::Key_Escape) << none
                                    << QStringList{"ends 0"};
    }

    // Every dialog opens with the focus on its first control, as the native dialog manager
    // chooses: in the main window "Add Drive", so that Space right after the start adds a drive
    // rather than asking to close the application.
    void theMainWindowOpensWithTheFocusOnItsFirstControl()
    {
        OpenDialog open = openDialog(QStringLiteral("main"));
        rkQtDialogView& window = *open.dialog;
        // Set up before the window is shown, so that a box or dialog that came up by itself on
        // opening would be recorded as well and fail the comparison below.
        Outcome seen(window);
        QVERIFY(activated(window));
        // No setFocus comes before this, so it checks the focus the window chose for itself.
        QCOMPARE(QApplication::focusWidget(), window.control(Main::kIdAddDrive));
        // Sent to whatever holds the focus, as a keyboard would send it, not to the button by its
        // id.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(rkWaitFor([&] { return !seen.seen.isEmpty(); }));
        QCOMPARE(seen.seen, QStringList{QStringLiteral("opens dialog129")});
    }

    // After a child dialog has closed, one button shows the default frame: the focused one.
    void afterAChildDialogOnlyOneButtonIsTheDefault()
    {
        OpenDialog open = openDialog(QStringLiteral("main"));
        rkQtDialogView& window = *open.dialog;
        Outcome seen(window);
        QVERIFY(activated(window));
        QWidget* add = window.control(Main::kIdAddDrive);
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Space);
        // Both halves are needed: an entry in the list shows that the child dialog did open, and
        // the missing modal widget that it is gone again. Checking the buttons earlier would look
        // at the window while the child still covers it.
        QVERIFY(rkWaitFor([&] { return !seen.seen.isEmpty() && !QApplication::activeModalWidget(); }));
        QVERIFY(activated(window));
        // The focus has to be back on the button that opened the child before the default frames
        // mean anything.
        QVERIFY(rkWaitFor([&] { return QApplication::focusWidget() == add; }));
        QStringList defaults;
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->isDefault()) defaults << button->text();
        // The whole list is compared, so a second button still marked as default fails the test
        // just as a missing one does.
        QCOMPARE(defaults, QStringList{QStringLiteral("Add Drive")});
    }

    void eachKeyDoesWhatTheFocusedControlSays()
    {
        QFETCH(QString, dialog);
        QFETCH(int, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        // A row's list needs at least one entry, since last() is called on it below, and an "ends"
        // entry has to be the last one for the visibility check to expect a closed dialog.
        QFETCH(QStringList, outcome);

        // Built anew for each row, so no drive, focus or answer carries over from the row before.
        OpenDialog open = openDialog(dialog);
        rkQtDialogView& window = *open.dialog;
        Outcome seen(window);
        QVERIFY(activated(window));
        QWidget* target = window.control(focus);
        // Null when the dialog has no control of that id; the row stops here rather than crash on
        // the next line.
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        // setFocus does nothing on a disabled control. Without this check the key would still be
        // sent to the target, and the row would no longer test what its name says.
        QCOMPARE(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // At least, not exactly, as many: with too many entries an equality would wait out the
        // full minute, while this goes on to the comparison, which shows both lists.
        QVERIFY(rkWaitFor([&] { return seen.seen.size() >= outcome.size(); }));
        // Anything more would have been seen by now: the poll runs every 10 ms.
        QTest::qWait(50);
        QCOMPARE(seen.seen, outcome);
        // A question answered No leaves the dialog as it was.
        QCOMPARE(window.isVisible(), !outcome.last().startsWith(QStringLiteral("ends")));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(rkDialogKeysTest)
#include "rkDialogKeysTest.moc"
