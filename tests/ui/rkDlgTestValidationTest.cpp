/*
 * Checks the validation that comes before a test: its lines, its return code, the removal of old
 * test data and the data written for a read test. A worker reports through the labels, so the
 * callbacks given to rkRunModal wait for a text or for the dialog to close. Success closes the
 * dialog by itself with Accepted, a failure leaves it open until it is aborted, and an abort
 * returns Rejected while the worker may still run. Checks for read data after an abort therefore
 * come only once the worker has ended or the dialog is destroyed.
 */
#include <QApplication>
#include <QTest>
#include <array>
#include <filesystem>
#include <memory>

#include "drives/rkTestMode.h"
#include "rkUiTestSupport.h"
#include "support/rkTestFolder.h"
#include "ui/rkDesktopLook.h"
#include "ui/rkDlgTestValidation.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const rkValidationPauses kShortPauses{20ms, 20ms, 20ms, 20ms};

// The lines in the order of the dialog's controls 1012, 1018, 1019, 1011, 1015, 1017, 1013, 1016, 1014.
constexpr std::array<int, 9> kLines = {1012, 1018, 1019, 1011, 1015, 1017, 1013, 1016, 1014};

// Two of the steps have a pair of texts, one while the step is at work and one when it is done.
// The text left on screen tells how far the worker came: after a space failure kH1 and kS1 stay,
// after a success kH2 and kS2 stand there.
const QString kH1 = QStringLiteral("Validating selected drives for the test. Please wait...");
const QString kH2 = QStringLiteral("Validating selected drives for the test.");
const QString kR2 = QStringLiteral("Deleting data from previous tests");
const QString kS1 = QStringLiteral("Checking available storage space (Including 2GB buffer space)...");
const QString kS2 = QStringLiteral("Checking available storage space (Including 2GB buffer space)");
const QString kD2 = QStringLiteral("Creating dummy data for read test");
const QString kC = QStringLiteral("Processing completed");
const QString kF = QStringLiteral("Finishing...");
const QString kE = QStringLiteral("Error. Unable to complete the validation. Please try again.");
const QString kAbortQuestion =
    QStringLiteral("This will stop the validation and will stop the test.\nDo you want to continue?");

// Follows the order of kLines: index 5 is control 1017 and index 8 is control 1014. Control 1022,
// the disk health line, is not in the list, so its timing does not affect these comparisons.
QStringList linesOf(const rkDlgTestValidation& dialog)
{
    return rkLabelTexts(dialog, kLines);
}

// An empty folder counts as no data. The existence test comes first, so filesBelow is not called
// for a folder that is missing.
bool hasReadData(const rkTestFolder& drive)
{
    const fs::path folder = drive.path() / "KorvelRecordingTest" / "VideoStreams2Read";
    return fs::exists(folder) && !filesBelow(folder).empty();
}

// Two drives, each holding data of an earlier test.
struct TwoDrives {
    TwoDrives()
    {
        for (const rkTestFolder* drive : {&a, &b}) writeWholeFile(oldFile(*drive), "earlier test");
        plan = {rkPlanSlot(a.root(), 1, 32), rkPlanSlot(b.root(), 1, 32)};
    }
    static fs::path oldFile(const rkTestFolder& drive) { return drive.path() / "KorvelRecordingTest" / "old.vit"; }
    bool oldDataGone() const { return !fs::exists(oldFile(a)) && !fs::exists(oldFile(b)); }

    rkTestFolder a, b;
    std::vector<rkDriveConfig> plan;
};

}  // namespace

class rkDlgTestValidationTest : public QObject {
    Q_OBJECT

private slots:
    // The dialogs are laid out in the program's own font.
    void initTestCase() { rkApplyDesktopLook(); }

    void opensWithBlankLinesAndTheAbortButton()
    {
        TwoDrives drives;
        rkDlgTestValidation dialog(rkTestSettings{drives.plan, 1, rkTestMode::write}, nullptr, kShortPauses);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Validating Drives For Test"));
        const QSize base = rkQtDialogView::dialogBaseUnits(dialog.font());
        QCOMPARE(dialog.size(), rkQtDialogView::toPixels(QRect(0, 0, 316, 239), base).size());
        QCOMPARE(linesOf(dialog), QStringList(9, QString()));
        QCOMPARE(rkButtonText(dialog), QStringLiteral("Abort"));
        QVERIFY(!dialog.isWorkerRunning());
    }

    void aValidationThatSucceedsEndsWithOk_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("readDataWritten");
        QTest::newRow("write test") << int(rkTestMode::write) << false;
        QTest::newRow("read test") << int(rkTestMode::read) << true;
    }
    void aValidationThatSucceedsEndsWithOk()
    {
        QFETCH(int, mode);
        QFETCH(bool, readDataWritten);
        TwoDrives drives;
        rkMessageBoxAnswers answers(rkAnswerNo);
        rkDlgTestValidation dialog(rkTestSettings{drives.plan, 1, static_cast<rkTestMode>(mode)}, nullptr,
                                   kShortPauses);

        // No click is made: a validation that succeeds closes the dialog by itself, and the
        // prepared answer stays unused.
        const int result = rkRunModal(dialog, [&] { QVERIFY(rkWaitFor([&] { return !dialog.isVisible(); })); });

        QCOMPARE(result, int(QDialog::Accepted));
        // The read-data lines read done in a write test too.
        QCOMPARE(linesOf(dialog), (QStringList{kH2, kR2, kC, kS2, kC, QString(), kD2, kC, kF}));
        QVERIFY(answers.asked.empty());
        QVERIFY(drives.oldDataGone());
        // Only the read row leaves data behind, although kD2 is shown in both, so the disk and not
        // the line tells whether data was written.
        QCOMPARE(hasReadData(drives.a), readDataWritten);
        QCOMPARE(hasReadData(drives.b), readDataWritten);
        QCOMPARE(rkClippedTexts(dialog), QStringList());
        QVERIFY(rkSaveScreenshot(dialog, static_cast<rkTestMode>(mode) == rkTestMode::read
                                             ? "validation-succeeded-read"
                                             : "validation-succeeded-write"));
    }

    void aDriveWithoutSpaceFailsAndTheDialogStaysOpen()
    {
        rkTestFolder a;
        // A root that does not exist has no free space at all.
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32), rkPlanSlot("/no/such/drive/", 1, 32)};
        rkMessageBoxAnswers answers(rkAnswerYes);
        rkDlgTestValidation dialog(rkTestSettings{plan, 1, rkTestMode::read}, nullptr, kShortPauses);

        const int result = rkRunModal(dialog, [&] {
            QVERIFY(rkWaitFor([&] { return rkLabelText(dialog, 1014) == kE; }));
            // The error line may appear while the worker is still winding up, so its end is
            // awaited too before the lines are compared.
            QVERIFY(rkWaitFor([&] { return !dialog.isWorkerRunning(); }));
            const QStringList lines = linesOf(dialog);
            QCOMPARE(lines[0], kH1);
            QCOMPARE(lines[1], kR2);
            QCOMPARE(lines[2], kC);
            QCOMPARE(lines[3], kS1);
            QCOMPARE(lines[4], QStringLiteral("Error. Insufficient storage space on drive: /no/such/drive/"));
            // Only the start is compared, which leaves the required size open; a root that does
            // not exist has 0.000MB available.
            QVERIFY2(lines[5].startsWith(QStringLiteral("Available Space=0.000MB, Required Space=")),
                     qPrintable(lines[5]));
            // Indices 6 and 7 belong to the read-data stage. Although this is a read test, the
            // failed space check ends the worker before that stage.
            QCOMPARE(lines[6], QString());
            QCOMPARE(lines[7], QString());
            QVERIFY(dialog.isVisible());
            QCOMPARE(rkButtonText(dialog), QStringLiteral("Abort"));
            QVERIFY(answers.asked.empty());
            QCOMPARE(rkClippedTexts(dialog), QStringList());
            QVERIFY(rkSaveScreenshot(dialog, "validation-failed-space"));
            // After a failure the button still asks before it closes; the prepared Yes then ends
            // the dialog with Rejected.
            rkClickButton(dialog);
        });

        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(answers.asked.size(), std::size_t(1));
        QCOMPARE(answers.asked[0].text, kAbortQuestion);
        QCOMPARE(answers.asked[0].caption, QStringLiteral("Confirmation"));
        QVERIFY(answers.asked[0].buttons == rkMessageButtons::yesNo);
        QVERIFY(!hasReadData(a));
    }

    void abortAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("No: the validation goes on") << int(rkAnswerNo) << int(QDialog::Accepted);
        QTest::newRow("Yes: cancelled") << int(rkAnswerYes) << int(QDialog::Rejected);
    }
    void abortAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        TwoDrives drives;
        rkMessageBoxAnswers answers(answer);
        rkDlgTestValidation dialog(rkTestSettings{drives.plan, 1, rkTestMode::write}, nullptr, kShortPauses);

        const int ended = rkRunModal(dialog, [&] {
            QVERIFY(rkWaitFor([&] { return rkLabelText(dialog, 1012) == kH1; }));
            rkClickButton(dialog);
            QCOMPARE(answers.asked.size(), std::size_t(1));
            QCOMPARE(answers.asked[0].text, kAbortQuestion);
            // Both answers get here without another click: No lets the validation finish and close
            // the dialog, Yes closes it by cancelling.
            QVERIFY(rkWaitFor([&] { return !dialog.isVisible(); }));
        });
        QCOMPARE(ended, result);

        // The worker goes on until the dialog is destroyed; what it reports after the end of the
        // modal run must change nothing.
        const QStringList linesAtTheEnd = linesOf(dialog);
        QVERIFY(rkWaitFor([&] { return !dialog.isWorkerRunning(); }));
        // Reports that the worker posted shortly before its end may still be queued. They are
        // delivered here, so that a late change would show up in the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(linesOf(dialog), linesAtTheEnd);
        QCOMPARE(dialog.result(), result);
        // Index 8 is the finish line: kF after No, and still blank after Yes, because the dialog
        // took no notice of what the worker went on to report.
        QCOMPARE(linesAtTheEnd[8], result == QDialog::Accepted ? kF : QString());
    }

    void aFinishReportDuringTheAbortQuestionWaitsForTheAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("Yes: no test") << int(rkAnswerYes) << int(QDialog::Rejected);
        QTest::newRow("No: the test opens") << int(rkAnswerNo) << int(QDialog::Accepted);
    }
    void aFinishReportDuringTheAbortQuestionWaitsForTheAnswer()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        TwoDrives drives;
        rkDlgTestValidation dialog(rkTestSettings{drives.plan, 1, rkTestMode::write}, nullptr, kShortPauses);
        // The callback below has to return a number, while a failing QVERIFY leaves its function
        // with a plain return. The findings are therefore kept in these flags and checked after
        // the run.
        bool finishShownWhileAsking = false;
        bool openWhileAsking = false;
        // Like a real box, the question keeps the event loop running until it is answered: the
        // worker's finish and the health read after it.
        rkMessageBoxAnswers answers([&](const rkAskedBox&) {
            finishShownWhileAsking = rkWaitFor([&] {
                return rkLabelText(dialog, 1014) == kF &&
                       rkLabelText(dialog, 1022).startsWith(QStringLiteral("Checking disk health: completed"));
            });
            // The finish has been reported by now, yet the dialog must still be open under its
            // question. The answer then decides: Yes gives Rejected, No lets the waiting finish go
            // through as Accepted.
            openWhileAsking = dialog.isVisible();
            return answer;
        });

        const int ended = rkRunModal(dialog, [&] {
            QVERIFY(rkWaitFor([&] { return !rkLabelText(dialog, 1012).isEmpty(); }));
            rkClickButton(dialog);
        });

        QVERIFY(finishShownWhileAsking);
        QVERIFY(openWhileAsking);
        QCOMPARE(ended, result);
        QCOMPARE(answers.asked.size(), std::size_t(1));
    }

    void destroyingTheDialogStopsTheWorkerBeforeItsNextStage()
    {
        rkTestFolder a;
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
        rkMessageBoxAnswers answers(rkAnswerYes);
        // The product's own pauses; the abort comes right after the space check of a read test.
        auto dialog = std::make_unique<rkDlgTestValidation>(rkTestSettings{plan, 1, rkTestMode::read});

        const int result = rkRunModal(*dialog, [&] {
            // Control 1017 is blank when the dialog opens and again after a success, so text in it
            // marks the span around the space check.
            QVERIFY(rkWaitFor([&] { return !rkLabelText(*dialog, 1017).isEmpty(); }));
            rkClickButton(*dialog);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        // The modal run is over but the worker is not. Had it ended already, the check after the
        // reset would prove nothing about stopping it.
        QVERIFY(dialog->isWorkerRunning());
        dialog.reset();

        // The stop was seen before the read-data stage (at the latest after the pause): none was written.
        QVERIFY(!hasReadData(a));
    }
};

QTEST_MAIN(rkDlgTestValidationTest)
#include "rkDlgTestValidationTest.moc"
