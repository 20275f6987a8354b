/*
 * Drives the dialog that adds or edits one drive of the plan, and checks what ends up in the
 * caller's rkDriveConfig. Each case lists its test drives first, then builds an owner window, a
 * slot and the dialog over that slot, and acts on the controls as a user would. The slot may
 * change only when OK is accepted; a refused value, a cancel or a missing drive must leave it as
 * it was. Message boxes are answered by rkMessageBoxAnswers, which also keeps their texts for
 * comparison, so it has to exist before the first click.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "rkUiTestSupport.h"
#include "ui/CKorvelStorageThroughputTestDlg.h"
#include "ui/rkDesktopLook.h"
#include "ui/rkDlgDriveConfig.h"

namespace {

using Dlg = rkDlgDriveConfig;

// A recorded message is the box's caption, a colon and its text, so the expected strings below
// contain both parts.
const QString kPromptCaption = QStringLiteral("Korvel Storage Throughput Test: ");
const QString kNotANumber = kPromptCaption + QStringLiteral("Enter a positive integer.");
const QString kCameraRange = kPromptCaption + QStringLiteral("Enter an integer between 1 and 9999.");
const QString kBitrateRange = kPromptCaption + QStringLiteral("Enter an integer between 32 and 102400.");
// The question depends on the mode: adding loses a new entry, editing loses changes. The caption
// is the same for both.
const QString kAddCancel = QStringLiteral("Confirmation: Do you want to cancel adding new drive configuration?");
const QString kEditCancel = QStringLiteral(
    "Confirmation: All the changes done to the drive configuration will be lost. Do you want to proceed?");

QLineEdit* edit(Dlg& dialog, int id)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("id%1").arg(id));
}
QComboBox* driveList(Dlg& dialog)
{
    // Asking for the base class also finds a control of a derived list type.
    return dialog.findChild<QComboBox*>(QStringLiteral("id%1").arg(Dlg::kIdDrive));
}

void enter(Dlg& dialog, const char* cameras, const char* bitrate)
{
    // setText replaces the content in one go and is not held back by a validator, so values such
    // as 10000 or an empty text reach the check behind the OK button.
    edit(dialog, Dlg::kIdCameraCount)->setText(QString::fromUtf8(cameras));
    edit(dialog, Dlg::kIdBitrate)->setText(QString::fromUtf8(bitrate));
}

}  // namespace

// The dialog is shown without a modal loop of its own: a click that ends it hides it and sets its
// result, so every case reads the outcome directly.
class rkDlgDriveConfigTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { rkApplyDesktopLook(); }

    void addModeOpensWithTheDefaultsAndStoresThem()
    {
        const rkTestDrives drives(2);
        rkMessageBoxAnswers messages;
        CKorvelStorageThroughputTestDlg owner;
        rkDriveConfig slot;
        Dlg dialog(&slot, &owner, false);
        dialog.show();

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Drive Configuration"));
        QCOMPARE(dialog.control<QPushButton>(Dlg::kIdOk)->text(), QStringLiteral("Add"));
        QCOMPARE(driveList(dialog)->count(), 2);
        // The first listed drive is preselected, so an add can be confirmed without touching a
        // control, as the click below does.
        QCOMPARE(driveList(dialog)->currentText(), drives.root(0));
        QCOMPARE(edit(dialog, Dlg::kIdCameraCount)->text(), QStringLiteral("1"));
        QCOMPARE(edit(dialog, Dlg::kIdBitrate)->text(), QStringLiteral("1024"));
        QVERIFY(!dialog.control<QCheckBox>(Dlg::kIdIgnore)->isChecked());
        QCOMPARE(rkLabelText(dialog, Dlg::kIdCameraRange), QStringLiteral("(1 to 9999)"));
        QCOMPARE(rkLabelText(dialog, Dlg::kIdBitrateRange), QStringLiteral("(32 to 102400)"));

        rkClickButton(dialog, Dlg::kIdOk);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(messages.shown(), QStringList{});
        QCOMPARE(QString::fromStdString(slot.driveNameText()), drives.root(0));
        QCOMPARE(slot.cameraCount(), 1u);
        QCOMPARE(slot.bitrateKbps(), 1024u);
        QCOMPARE(slot.isIgnored(), false);
        QCOMPARE(slot.isConfigured(), true);
        // Storing also sets up a writer and a reader for each camera. With one camera, index 0 is
        // the one that must be there.
        QVERIFY(slot.writer(0) && slot.reader(0));
    }

    // Most failing rows spoil one field. The two with a count of 0 spoil both, and their expected
    // message shows which check comes first.
    void numbersAreCheckedInOrderAndOnlyTheFirstFailureShows_data()
    {
        QTest::addColumn<QString>("cameras");
        QTest::addColumn<QString>("bitrate");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty count") << ""
                                     << "1024" << kNotANumber;
        // 0 is a number but outside the range, and the empty bitrate is no number. Since the
        // bitrate's message is expected, both fields must be read as numbers before either range
        // is checked.
        QTest::newRow("bitrate not a number before count range") << "0"
                                                                 << "" << kNotANumber;
        // Also shows that 0 passes as a number: the complaint is about the count's range, and the
        // bitrate of 31, just below its limit, is not mentioned.
        QTest::newRow("count range before bitrate range") << "0"
                                                          << "31" << kCameraRange;
        QTest::newRow("count 10000") << "10000"
                                     << "1024" << kCameraRange;
        QTest::newRow("bitrate 31") << "1"
                                    << "31" << kBitrateRange;
        QTest::newRow("bitrate 102401") << "9999"
                                        << "102401" << kBitrateRange;
        // An empty message marks values that must be accepted. Together with the rows above, these
        // two pin both ends of each range as inclusive.
        QTest::newRow("lowest bounds") << "1"
                                       << "32" << QString();
        QTest::newRow("highest bounds") << "9999"
                                        << "102400" << QString();
    }

    void numbersAreCheckedInOrderAndOnlyTheFirstFailureShows()
    {
        QFETCH(QString, cameras);
        QFETCH(QString, bitrate);
        QFETCH(QString, message);
        const rkTestDrives drives(1);
        rkMessageBoxAnswers messages;
        CKorvelStorageThroughputTestDlg owner;
        rkDriveConfig slot;
        Dlg dialog(&slot, &owner, false);
        dialog.show();
        enter(dialog, cameras.toUtf8().constData(), bitrate.toUtf8().constData());
        rkClickButton(dialog, Dlg::kIdOk);

        if (message.isEmpty()) {
            QCOMPARE(messages.shown(), QStringList{});
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(slot.cameraCount(), cameras.toUInt());
            QCOMPARE(slot.bitrateKbps(), bitrate.toUInt());
        } else {
            // Comparing the whole list proves that exactly one message was shown, even when both
            // fields are wrong.
            QCOMPARE(messages.shown(), QStringList{message});
            QCOMPARE(messages.icons().front(), rkMessageIcon::warning);
            // The dialog stays open so that the value can be corrected, and the slot still has the
            // state it was constructed with.
            QVERIFY(dialog.isVisible());
            QCOMPARE(slot.isConfigured(), false);
            QCOMPARE(slot.cameraCount(), 0u);
        }
    }

    void cancelAsksFirstAndLeavesTheSlotAsItWas_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("question");
        // Ways to cancel: 0 the Cancel button, 1 the Esc key, 2 the close box.
        for (int way = 0; way < 3; ++way) {
            // Three ways in two modes make six rows. The number in the name keeps the rows apart
            // in the test's output.
            QTest::addRow("add, way %d", way) << false << way << kAddCancel;
            QTest::addRow("edit, way %d", way) << true << way << kEditCancel;
        }
    }

    void cancelAsksFirstAndLeavesTheSlotAsItWas()
    {
        QFETCH(bool, editMode);
        QFETCH(int, way);
        QFETCH(QString, question);
        const rkTestDrives drives(2);
        rkMessageBoxAnswers messages;
        CKorvelStorageThroughputTestDlg owner;
        // The slot is filled in add mode too, so that a write into it by a cancelled dialog would
        // show up in the comparisons at the end.
        rkDriveConfig slot = rkPlanSlot(drives.root(1).toStdString(), 3, 2048);
        Dlg dialog(&slot, &owner, editMode);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Changes in the dialog reach only its working copy.
        driveList(dialog)->setCurrentIndex(0);
        // Each control now differs from the slot: first drive instead of second, 7 instead of 3,
        // 4096 instead of 2048, and ignored. A change to any single field would therefore be
        // noticed.
        enter(dialog, "7", "4096");
        dialog.control<QCheckBox>(Dlg::kIdIgnore)->setChecked(true);
        // Qt turns Esc and the close box of a dialog into a rejection of their own, so all three
        // ways have to be led through the same question.
        const auto cancel = [&] {
            if (way == 0) rkClickButton(dialog, Dlg::kIdCancel);
            if (way == 1) QTest::keyClick(&dialog, Qt::Key_Escape);
            if (way == 2) dialog.close();
        };

        // "No" comes first, because the dialog must survive it and then ask again when the second
        // attempt is made.
        messages.answer(rkAnswerNo);
        cancel();
        QVERIFY(dialog.isVisible());
        messages.answer(rkAnswerYes);
        cancel();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // One question for each attempt: the refused one leaves nothing behind that would suppress
        // or double the next.
        QCOMPARE(messages.shown(), (QStringList{question, question}));
        QCOMPARE(QString::fromStdString(slot.driveNameText()), drives.root(1));
        QCOMPARE(slot.cameraCount(), 3u);
        QCOMPARE(slot.bitrateKbps(), 2048u);
        QCOMPARE(slot.isIgnored(), false);
        QCOMPARE(slot.isConfigured(), true);
    }

    void editModeShowsTheStoredConfigurationAndSavesChanges()
    {
        const rkTestDrives drives(3);
        rkMessageBoxAnswers messages;
        CKorvelStorageThroughputTestDlg owner;
        // The second of three drives is stored, so a dialog that just preselected the first one
        // would fail the comparison below.
        rkDriveConfig slot = rkPlanSlot(drives.root(1).toStdString(), 5, 2048, true);
        Dlg dialog(&slot, &owner, true);
        dialog.show();

        QCOMPARE(dialog.control<QPushButton>(Dlg::kIdOk)->text(), QStringLiteral("Save"));
        QCOMPARE(driveList(dialog)->currentText(), drives.root(1));
        QCOMPARE(edit(dialog, Dlg::kIdCameraCount)->text(), QStringLiteral("5"));
        QCOMPARE(edit(dialog, Dlg::kIdBitrate)->text(), QStringLiteral("2048"));
        QVERIFY(dialog.control<QCheckBox>(Dlg::kIdIgnore)->isChecked());

        enter(dialog, "7", "2048");
        dialog.control<QCheckBox>(Dlg::kIdIgnore)->setChecked(false);
        rkClickButton(dialog, Dlg::kIdOk);
        QCOMPARE(messages.shown(), QStringList{});
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(slot.driveNameText()), drives.root(1));
        QCOMPARE(slot.cameraCount(), 7u);
        // Seven cameras use the indexes 0 to 6. The slot began with five, so index 6 exists only
        // if the writers and readers were set up anew for the larger count.
        QVERIFY(slot.writer(6) && slot.reader(6));
        QCOMPARE(slot.isIgnored(), false);
    }

    void editOfADriveNoLongerListedOffersTheFirstDrive()
    {
        const rkTestDrives drives(2);
        rkMessageBoxAnswers messages;
        CKorvelStorageThroughputTestDlg owner;
        // This root is not among the two listed drives, so the list has no entry to select for it.
        rkDriveConfig slot = rkPlanSlot("/gone/away/", 2, 512);
        Dlg dialog(&slot, &owner, true);
        dialog.show();
        QCOMPARE(driveList(dialog)->currentText(), drives.root(0));
        rkClickButton(dialog, Dlg::kIdOk);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Saving without a choice by the user moves the configuration to the first listed drive,
        // while the camera count of 2 is kept.
        QCOMPARE(QString::fromStdString(slot.driveNameText()), drives.root(0));
        QCOMPARE(slot.cameraCount(), 2u);
    }

    void withoutAnyDriveSavingShowsOneMessageAndStoresNothing_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::newRow("add") << false;
        QTest::newRow("edit") << true;
    }

    void withoutAnyDriveSavingShowsOneMessageAndStoresNothing()
    {
        QFETCH(bool, editMode);
        const rkTestDrives drives(0);
        rkMessageBoxAnswers messages;
        CKorvelStorageThroughputTestDlg owner;
        rkDriveConfig slot;
        // Add mode starts from an empty slot and edit mode from a filled one. The checks at the
        // end derive the expected state from editMode for that reason.
        if (editMode) slot = rkPlanSlot("/gone/", 2, 512);
        Dlg dialog(&slot, &owner, editMode);
        dialog.show();
        QCOMPARE(driveList(dialog)->count(), 0);
        rkClickButton(dialog, Dlg::kIdOk);
        // The list holds a single entry, so the missing drive is reported once and no complaint
        // about the numbers joins it.
        QCOMPARE(messages.shown(), QStringList{QStringLiteral("Error: No fixed or network drive is available. "
                                                              "Connect or mount a drive and try again")});
        QVERIFY(dialog.isVisible());
        QCOMPARE(slot.isConfigured(), editMode);
        QCOMPARE(QString::fromStdString(slot.driveNameText()), editMode ? QStringLiteral("/gone/") : QString());
        QCOMPARE(slot.cameraCount(), editMode ? 2u : 0u);
    }
};

QTEST_MAIN(rkDlgDriveConfigTest)
#include "rkDlgDriveConfigTest.moc"
