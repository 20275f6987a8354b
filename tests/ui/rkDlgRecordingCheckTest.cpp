/*
 * Runs the recording check through its dialog and compares what the dialog shows with the HTML
 * page it saves. The first test goes from the main window through plan, mode and start to a
 * finished check, then lets the command line check the same drive and compares the wording of both
 * pages. The second opens the dialog directly and stops the check half way. Modal dialogs, message
 * boxes and the file dialog are answered by helper objects that must be in place before the click
 * that needs them. The timer scale is shared by all dialogs, so it is raised to full speed only
 * around the one click and then put back.
 */
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <array>
#include <filesystem>
#include <memory>

#include "dialogs/rkLogicRecordingCheck.h"
#include "drives/rkTestMode.h"
#include "rkUiTestSupport.h"
#include "runs/rkRunVerdict.h"
#include "support/rkHtmlPage.h"
#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"
#include "ui/CKorvelStorageThroughputTestDlg.h"
#include "ui/rkDesktopLook.h"
#include "ui/rkDlgDriveConfig.h"
#include "ui/rkDlgRecordingCheck.h"

namespace {

using Main = CKorvelStorageThroughputTestDlg;

constexpr int kStatus = 1014;
constexpr int kProgress = 1015;
constexpr int kResult = 1016;
// One minute of check in three seconds, one tick every 50 ms.
constexpr double kFast = 0.05;

template <typename T>
T* find(QWidget& window, int id)
{
    // Yields null when no child has both that name and that type.
    return window.findChild<T*>(QStringLiteral("id%1").arg(id));
}

QStringList rowOf(const rkDlgRecordingCheck& dialog, int row)
{
    QStringList cells;
    const QTreeWidgetItem* item = dialog.control<QTreeWidget>(1013)->topLevelItem(row);
    // A row that does not exist gives an empty list, which is why callers compare the size before
    // they index into the result.
    for (int column = 0; item && column < rkLogicRecordingCheck::kColumns; ++column) cells << item->text(column);
    return cells;
}

QString cellOf(const rkHtmlPage& page, const char* cls)
{
    // The class attribute is compared as a whole, so a cell that carried a second class as well
    // would not be found.
    return QString::fromStdString(page.text(std::string("//h:td[@class='") + cls + "']"));
}

// What a page says, the figures of its length and timing left out: the headings of every row, the
// mode, the result and the verdict's word.
QStringList wordsOf(const rkHtmlPage& page)
{
    QStringList words;
    for (const std::string& heading : page.texts("//h:th")) words << QString::fromStdString(heading);
    // Frame counts and lateness are left out here because they differ between a check of a minute
    // and one of three seconds.
    words << QString::fromStdString(page.text("//h:h1")) << cellOf(page, "mode") << cellOf(page, "fps")
          << cellOf(page, "buffer") << cellOf(page, "result")
          << QString::fromStdString(page.text("//h:span[@id='result']"))
          << QString::fromStdString(page.text("//h:p[@id='verdict']/h:strong"));
    return words;
}

}  // namespace

class rkDlgRecordingCheckTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { rkApplyDesktopLook(); }

    // Qt calls this after every test function, also after one that failed, so a scale changed
    // there cannot reach the next test.
    void cleanup() { rkQtDialogView::setTimerScale(1.0); }

    // The whole road of the program on a real drive: a drive in the plan, "Recording Check", Start,
    // the validation, the check to its end and its page saved. The dialog shows the judged figures,
    // the page holds them with the run's verdict, and it says what `korvel-stt record` says of the
    // same drive.
    void aCheckFromTheMainWindowSavesThePageTheCommandLineMakes()
    {
        rkTestMount drive("size=3g");
        // Without the rights to mount there is nothing to check, so the test counts as skipped and
        // not as failed.
        if (!drive.available()) QSKIP("needs root to mount a tmpfs");
        rkListedRoots roots({drive.root()});
        // The pages go to a folder of their own and not onto the drive being checked.
        rkTestFolder reports;
        const QString target = QString::fromStdString((reports.path() / "check.html").string());
        rkMessageBoxAnswers answers(rkAnswerOk);
        rkSaveFileAnswer file(target);
        Main window;
        window.show();

        rkModalAnswer<rkDlgDriveConfig> add([&](rkDlgDriveConfig* dialog) {
            auto* drives = find<QComboBox>(*dialog, rkDlgDriveConfig::kIdDrive);
            drives->setCurrentIndex(drives->findText(QString::fromStdString(drive.root()), Qt::MatchExactly));
            find<QLineEdit>(*dialog, rkDlgDriveConfig::kIdCameraCount)->setText(QStringLiteral("2"));
            find<QLineEdit>(*dialog, rkDlgDriveConfig::kIdBitrate)->setText(QStringLiteral("512"));
            rkClickButton(*dialog, rkQtDialogView::kIdOk);
        });
        rkClickButton(window, Main::kIdAddDrive);
        QVERIFY(add.ran() && !add.leftOpen());
        auto* mode = find<QComboBox>(window, Main::kIdModeList);
        mode->setCurrentIndex(mode->findText(QStringLiteral("Recording Check"), Qt::MatchExactly));

        // Filled while the dialog is open and compared after it has closed. A failed check inside
        // the function leaves only that function, and leftOpen() then tells whether the dialog was
        // still up.
        QStringList lines, row;
        rkModalAnswer<rkDlgRecordingCheck> check([&](rkDlgRecordingCheck* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Recording Check"));
            auto* save = dialog->findChild<QAction*>(QStringLiteral("saveReport"));
            // There is nothing to save until the check has ended; the same action must be enabled
            // further down.
            QVERIFY(save && !save->isEnabled());
            // The button changes its caption to "Close" at the end of the check, so this waits out
            // the whole run.
            QVERIFY(rkWaitFor([&] { return rkButtonText(*dialog) == QStringLiteral("Close"); }));
            lines = rkLabelTexts(*dialog, std::array{kStatus, kProgress, kResult});
            row = rowOf(*dialog, 0);
            QTreeWidget* list = dialog->control<QTreeWidget>(1013);
            for (int column = 0; column < rkLogicRecordingCheck::kColumns; ++column) {
                QCOMPARE(list->headerItem()->text(column),
                         QString::fromUtf8(rkLogicRecordingCheck::columnHeadings()[column]));
                QVERIFY(list->header()->sectionSize(column) >= rkLogicRecordingCheck::columnWidths()[column]);
            }
            QVERIFY(rkSaveScreenshot(*dialog, "recording-check-complete"));
            QVERIFY(save->isEnabled());
            // trigger() does nothing on a disabled action, so the check just above guards the
            // save. The file dialog it opens is answered with the target path.
            save->trigger();
            rkClickButton(*dialog);
        });
        rkQtDialogView::setTimerScale(kFast);
        rkClickButton(window, Main::kIdStartThroughputTest);
        // The click returns only after the dialogs have closed, so the normal speed is back before
        // anything else is timed. cleanup() does the same if the test is left early.
        rkQtDialogView::setTimerScale(1.0);
        QVERIFY(check.ran());
        QVERIFY(!check.leftOpen());

        QCOMPARE(lines, (QStringList{"Processing Complete", "100% complete.", "Recording OK"}));
        // Has to come before the indexes below: a missing row would give an empty list.
        QCOMPARE(row.size(), rkLogicRecordingCheck::kColumns);
        QCOMPARE(row.mid(0, 2), (QStringList{"1", QString::fromStdString(drive.root())}));
        QCOMPARE(row[9], QStringLiteral("OK"));
        QVERIFY2(row[2].toULongLong() > 0, qPrintable(row.join('|')));
        QCOMPARE(file.asked.size(), std::size_t(1));
        // The second part of the record holds the proposed file name; only its fixed beginning is
        // compared.
        QVERIFY2(file.asked[0].second.contains(QStringLiteral("recording-report-")), qPrintable(file.asked[0].second));

        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const rkHtmlPage page(saved.readAll().toStdString());
        QVERIFY2(page.wellFormed(), page.error().c_str());
        // The figures the dialog showed, and the run's verdict.
        QCOMPARE(cellOf(page, "frames-due"), row[2]);
        QCOMPARE(cellOf(page, "frames-written"), row[3]);
        QCOMPARE(cellOf(page, "frames-dropped"), row[4]);
        // The cell joins several figures with " / ". The dialog's column 5 must stand before a
        // separator and its column 6 at the end.
        QVERIFY2(cellOf(page, "lateness").contains(row[5] + QStringLiteral(" / ")),
                 qPrintable(cellOf(page, "lateness")));
        QVERIFY2(cellOf(page, "lateness").endsWith(row[6]), qPrintable(cellOf(page, "lateness")));
        QCOMPARE(cellOf(page, "result"), row[9]);
        QCOMPARE(QString::fromStdString(page.text("//h:p[@id='verdict']")), QStringLiteral("OK"));
        // The page puts both lines of the dialog into one cell: "Processing Complete, 100%
        // complete."
        QCOMPARE(cellOf(page, "status"), lines[0] + QStringLiteral(", ") + lines[1]);

        // The command line's page of a short check of the same drive says the same.
        const std::string cliPage = (reports.path() / "cli.html").string();
        // Two cameras and a bitrate of 512 repeat what was entered in the dialog, so the settings
        // named on both pages agree; only the duration differs.
        rkTestProcess cli({KORVEL_STT_BINARY, "record", "--drive", drive.root() + ",cameras=2,bitrate=512", "--seconds",
                           "3", "--report", cliPage});
        // Waits for the program to end before its page is opened; 0 is the exit code expected for
        // a check that passed.
        QCOMPARE(cli.wait(), 0);
        QFile cliSaved(QString::fromStdString(cliPage));
        QVERIFY(cliSaved.open(QIODevice::ReadOnly));
        const rkHtmlPage expected(cliSaved.readAll().toStdString());
        QVERIFY2(expected.wellFormed(), expected.error().c_str());
        QCOMPARE(wordsOf(page), wordsOf(expected));
        QVERIFY(!wordsOf(page).isEmpty());
    }

    // Stop Test asks; Yes stops the check, which proves nothing: the result line says "Not proven"
    // as the saved page's headline does.
    void stopTestAsksAndYesEndsTheCheckNotProven()
    {
        rkTestFolder a, reports;
        const QString target = QString::fromStdString((reports.path() / "stopped.html").string());
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 256)};
        rkMessageBoxAnswers answers(rkAnswerNo);
        rkSaveFileAnswer file(target);
        rkDlgRecordingCheck dialog(rkTestSettings{plan, 1, rkTestMode::write});

        const int result = rkRunModal(dialog, [&] {
            // Waits for a first frame, so that the stop falls into a check that is really writing
            // and not into its preparation.
            QVERIFY(rkWaitFor([&] { return dialog.check().run().framesWritten() > 0; }));
            // Answered with "No": the question is asked once and the check goes on with the button
            // unchanged.
            rkClickButton(dialog);
            QCOMPARE(answers.asked.size(), std::size_t(1));
            QCOMPARE(answers.asked[0].caption, QStringLiteral("Confirmation"));
            QVERIFY(dialog.isRunning());
            QCOMPARE(rkButtonText(dialog), QStringLiteral("Stop Test"));

            answers.answerWith(rkAnswerYes);
            rkClickButton(dialog);
            QVERIFY(!dialog.isRunning());
            // Stopping ends the check but not the dialog, which stays open to show the result and
            // let it be saved.
            QVERIFY(dialog.isVisible());
            QCOMPARE(rkButtonText(dialog), QStringLiteral("Close"));
            QCOMPARE(rkLabelText(dialog, kStatus), QStringLiteral("Processing Aborted"));
            // Only the beginning is fixed here; the reason after it is compared with the page at
            // the end.
            QVERIFY2(rkLabelText(dialog, kResult).startsWith(QStringLiteral("Not proven: ")),
                     qPrintable(rkLabelText(dialog, kResult)));
            QCOMPARE(rkClippedTexts(dialog), QStringList());
            QVERIFY(rkSaveScreenshot(dialog, "recording-check-stopped"));
            dialog.findChild<QAction*>(QStringLiteral("saveReport"))->trigger();
            // The same button now closes the dialog, without another question. After a stopped
            // check the dialog's result is Rejected.
            rkClickButton(dialog);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const rkHtmlPage page(saved.readAll().toStdString());
        QVERIFY2(page.wellFormed(), page.error().c_str());
        // The dialog is closed but still exists, so its label can be read. The page's verdict must
        // repeat the whole line, the reason included.
        QCOMPARE(QString::fromStdString(page.text("//h:p[@id='verdict']")), rkLabelText(dialog, kResult));
    }
};

QTEST_MAIN(rkDlgRecordingCheckTest)
#include "rkDlgRecordingCheckTest.moc"
