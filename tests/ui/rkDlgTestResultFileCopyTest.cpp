/*
 * Runs the file copy dialog on temporary folders and checks its nine text lines, its button, its
 * return code and the files it leaves. Most tests hand the dialog to rkRunModal with a callback
 * that waits for the button to read "Close" or for the first line to appear, then clicks or
 * presses a key. An rkMessageBoxAnswers object, created before the modal run, answers the message
 * boxes and records what was asked. A check that fails inside a callback leaves only that
 * callback, not the whole test.
 */
#include <QApplication>
#include <QDate>
#include <QRegularExpression>
#include <QTest>
#include <array>
#include <filesystem>
#include <memory>

#include "rkUiTestSupport.h"
#include "support/rkTestFolder.h"
#include "ui/rkDesktopLook.h"
#include "ui/rkDlgTestResultFileCopy.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const rkFileCopyPauses kShortPauses{10ms};

// The lines in the order of the dialog's controls 1012, 1014, 1015, 1013, 1021, 1017, 1016, 1019, 1020.
constexpr std::array<int, 9> kLines = {1012, 1014, 1015, 1013, 1021, 1017, 1016, 1019, 1020};
// This control carries the outcome: "Test finished" after a copy, or "Unable to copy the file.
// Please try again" when a drive had no space.
constexpr int kFinishLine = 1017;

const QString kQuestion = QStringLiteral("This will stop the test.\nDo you want to continue?");

// The result follows the order of kLines, not the control numbers: index 4 is control 1021 and
// index 8 is control 1020. A change to kLines shifts the indices used in the tests.
QStringList linesOf(const rkDlgTestResultFileCopy& dialog)
{
    return rkLabelTexts(dialog, kLines);
}

QString rootOf(const rkTestFolder& drive)
{
    return QString::fromStdString(drive.root());
}

fs::path testFile(const rkTestFolder& drive, const char* name)
{
    return drive.path() / "KorvelRecordingTest" / name;
}

// The button changes from "Abort" to "Close" after a success and after a failure alike, so a wait
// on it covers both endings.
bool ended(const rkDlgTestResultFileCopy& dialog)
{
    return rkButtonText(dialog) == QStringLiteral("Close");
}

}  // namespace

class rkDlgTestResultFileCopyTest : public QObject {
    Q_OBJECT

private slots:
    // The dialogs are laid out in the program's own font.
    void initTestCase() { rkApplyDesktopLook(); }

    void opensWithBlankLines()
    {
        rkTestFolder a;
        rkDlgTestResultFileCopy dialog(rootOf(a), rootOf(a), 1, nullptr, kShortPauses);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Test Result"));
        const QSize base = rkQtDialogView::dialogBaseUnits(dialog.font());
        // The size is given in dialog units, which depend on the font, so the expected pixels are
        // worked out from the dialog's own font.
        QCOMPARE(dialog.size(), rkQtDialogView::toPixels(QRect(0, 0, 316, 249), base).size());
        QCOMPARE(linesOf(dialog), QStringList(9, QString()));
        QCOMPARE(rkButtonText(dialog), QStringLiteral("Abort"));
    }

    void aCopyEndsWithItsTimeAndRate()
    {
        rkTestFolder source, destination;
        rkMessageBoxAnswers answers(rkAnswerNo);
        // Taken before the copy starts, because the run may cross midnight: the stamp may carry
        // this date or the one read after the copy.
        const QDate before = QDate::currentDate();
        rkDlgTestResultFileCopy dialog(rootOf(source), rootOf(destination), 3, nullptr, kShortPauses);

        const int result = rkRunModal(dialog, [&] {
            QVERIFY(rkWaitFor([&] { return ended(dialog); }));
            const QStringList lines = linesOf(dialog);
            QCOMPARE(lines.mid(0, 4), (QStringList{"Processing for File Copy test.", "Checking disk space",
                                                   "Disk space check successful", "Creating source file. Created."}));
            QCOMPARE(lines.mid(5, 2),
                     (QStringList{"Test finished", "Results: " + rootOf(source) + " to " + rootOf(destination)}));

            // Only the date is captured, so in the joined pattern group 1 is the start date and
            // group 2 the end date.
            const QString stamp = QStringLiteral("(\\d\\d/\\d\\d/\\d{4}) \\d\\d:\\d\\d:\\d\\d");
            const QRegularExpressionMatch copy = QRegularExpression("^Copying file\\. Copied\\n\\(Start time - " +
                                                                    stamp + ", End time - " + stamp + "\\)$")
                                                     .match(lines[4]);
            QVERIFY2(copy.hasMatch(), qPrintable(lines[4]));
            // Day first, then month and year.
            const QStringList days = {before.toString(QStringLiteral("dd/MM/yyyy")),
                                      QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))};
            QVERIFY2(days.contains(copy.captured(1)), qPrintable(copy.captured(1)));

            const QRegularExpressionMatch time =
                QRegularExpression("^File copy time = (-?\\d+) Milli-seconds$").match(lines[7]);
            QVERIFY2(time.hasMatch(), qPrintable(lines[7]));
            const QRegularExpressionMatch rate =
                QRegularExpression("^Data transfer rate = (\\d+\\.\\d{3}) MB / s$").match(lines[8]);
            QVERIFY2(rate.hasMatch(), qPrintable(lines[8]));
            QVERIFY(rate.captured(1).toDouble() > 0.0);

            // The size argument counts units of 2^20 bytes: 3 << 20 is 3145728, and the copy must
            // have exactly that length.
            QCOMPARE(fs::file_size(testFile(destination, "destFile.vft")), std::uintmax_t(3) << 20);
            QCOMPARE(rkClippedTexts(dialog), QStringList());
            QVERIFY(rkSaveScreenshot(dialog, "file-copy-finished"));
            rkClickButton(dialog);
        });

        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY2(answers.asked.empty(), "a finished test closes without a question");
    }

    void aDriveWithoutSpaceEndsTheTest_data()
    {
        QTest::addColumn<bool>("sourceMissing");
        QTest::addColumn<QString>("detail");
        QTest::newRow("source") << true << QStringLiteral("Insufficient disk space on source Drive");
        QTest::newRow("destination") << false << QStringLiteral("Insufficient disk space on destination Drive");
    }
    void aDriveWithoutSpaceEndsTheTest()
    {
        QFETCH(bool, sourceMissing);
        QFETCH(QString, detail);
        rkTestFolder drive;
        // A root that does not exist has no free space at all.
        const QString missing = QStringLiteral("/no/such/drive/");
        // The first press of "Close" is answered with No, which has to leave the dialog open; the
        // answer is switched to Yes for the second press.
        rkMessageBoxAnswers answers(rkAnswerNo);
        rkDlgTestResultFileCopy dialog(sourceMissing ? missing : rootOf(drive), sourceMissing ? rootOf(drive) : missing,
                                       1, nullptr, kShortPauses);

        const int result = rkRunModal(dialog, [&] {
            QVERIFY(rkWaitFor([&] { return ended(dialog); }));
            QCOMPARE(linesOf(dialog), (QStringList{"Processing for File Copy test", "Checking disk space", detail, "",
                                                   "", "Unable to copy the file. Please try again", "", "", ""}));
            QCOMPARE(rkClippedTexts(dialog), QStringList());
            QVERIFY(rkSaveScreenshot(dialog, "file-copy-no-space-" + QString::fromUtf8(QTest::currentDataTag())));

            // The test has ended, yet "Close" still asks, as after every failure.
            rkClickButton(dialog);
            QCOMPARE(answers.asked.size(), std::size_t(1));
            QVERIFY(dialog.isVisible());
            answers.answerWith(rkAnswerYes);
            rkClickButton(dialog);
        });

        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(answers.asked.size(), std::size_t(2));
        QCOMPARE(answers.asked[1].text, kQuestion);
        QCOMPARE(answers.asked[1].caption, QStringLiteral("Confirmation"));
        QVERIFY(answers.asked[1].buttons == rkMessageButtons::yesNo);
        // In the "destination" row this folder is the source, so the missing file shows that the
        // destination's space is checked before the source file is created.
        QVERIFY(!fs::exists(testFile(drive, "sourceFile.vft")));
    }

    void escapeWhileTheWorkerRunsAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No: the test goes on") << int(rkAnswerNo);
        QTest::newRow("Yes: the test is stopped") << int(rkAnswerYes);
    }
    void escapeWhileTheWorkerRunsAsksFirst()
    {
        QFETCH(int, answer);
        rkTestFolder source, destination;
        rkMessageBoxAnswers answers(answer);
        // The product's own pauses: the question comes while the worker sleeps after its start.
        auto dialog = std::make_unique<rkDlgTestResultFileCopy>(rootOf(source), rootOf(destination), 1);

        const int result = rkRunModal(*dialog, [&] {
            // The first line stays blank until the worker reports, so text in it proves that
            // Escape meets a running test.
            QVERIFY(rkWaitFor([&] { return !rkLabelText(*dialog, 1012).isEmpty(); }));
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            QCOMPARE(answers.asked.size(), std::size_t(1));
            QCOMPARE(answers.asked[0].text, kQuestion);
            if (answer == rkAnswerYes) return;
            QVERIFY(dialog->isVisible());
            QVERIFY(rkWaitFor([&] { return ended(*dialog); }));
            QCOMPARE(rkLabelText(*dialog, kFinishLine), QStringLiteral("Test finished"));
            rkClickButton(*dialog);
        });
        // Both answers end in Rejected: Yes by stopping the test, No by closing it after the
        // finish. The single question shows that closing a finished test adds none.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(answers.asked.size(), std::size_t(1));
        // The dialog lies in a unique_ptr so that it can be destroyed ahead of the file checks.
        // After Yes, a worker that was still alive could create the files while they are being
        // looked for.
        dialog.reset();

        // Destruction stopped the worker before it reached the files.
        QCOMPARE(fs::exists(testFile(destination, "destFile.vft")), answer == rkAnswerNo);
        QCOMPARE(fs::exists(testFile(source, "sourceFile.vft")), answer == rkAnswerNo);
    }
};

QTEST_MAIN(rkDlgTestResultFileCopyTest)
#include "rkDlgTestResultFileCopyTest.moc"
