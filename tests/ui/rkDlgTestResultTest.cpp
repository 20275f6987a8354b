/*
 * Checks the throughput dialog from its timers to the saved report, with writers working on
 * temporary folders. A plan of drive slots goes into the dialog through rkTestSettings; the dialog
 * then runs while a callback waits on the button, the labels or the record, and clicks. Message
 * boxes and the file dialog get prepared answers that also note what was asked, so the number and
 * order of questions can be checked. The tests ask for the writers' state through the plan they
 * keep, which relies on that plan and the dialog reaching the same writers.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "dialogs/rkLogicTestResult.h"
#include "drives/rkTestMode.h"
#include "rkUiTestSupport.h"
#include "reports/rkReportJson.h"
#include "runs/rkThroughputRun.h"
#include "support/rkHtmlPage.h"
#include "support/rkReportAgreement.h"
#include "support/rkTestFolder.h"
#include "ui/rkDesktopLook.h"
#include "ui/rkDlgTestResult.h"
#include "ui/rkDlgTestValidation.h"

using namespace std::chrono_literals;

namespace {

// kStatus tells the state of the run, kProgress the share done and the time left, and kResult the
// verdict, which stays blank while the test runs.
constexpr int kStatus = 1014;
constexpr int kProgress = 1015;
constexpr int kResult = 1016;
// One minute of test in three seconds, one tick every 50 ms.
constexpr double kFast = 0.05;
const QString kStopQuestion =
    QStringLiteral("The test is not completed yet. This will end the test.\nDo you want to continue?");

QTreeWidget* rateList(const rkDlgTestResult& dialog)
{
    return dialog.control<QTreeWidget>(1013);
}

// A row that does not exist gives an empty list, because topLevelItem returns null for an index
// out of range and the loop tests the pointer first. Callers that read fixed columns must know
// that the row is there.
QStringList rowOf(const rkDlgTestResult& dialog, int row)
{
    QStringList columns;
    const QTreeWidgetItem* item = rateList(dialog)->topLevelItem(row);
    for (int column = 0; item && column < rkThroughputRun::kColumns; ++column) columns << item->text(column);
    return columns;
}

// Asks only the writer at index 0 of each slot, so further writers of a slot do not count. The
// answer is the state at this moment, without a wait.
bool writerRuns(const std::vector<rkDriveConfig>& plan)
{
    for (const auto& config : plan)
        if (config.writer(0)->isWriterRunning()) return true;
    return false;
}

}  // namespace

class rkDlgTestResultTest : public QObject {
    Q_OBJECT

private slots:
    // The dialogs are laid out in the program's own font.
    void initTestCase() { rkApplyDesktopLook(); }

    // QtTest calls this after each test function and each data row, also when a check has failed.
    // The scale is set through a static call and outlives a dialog, so without the reset a test
    // that needs the product's own timers would inherit those of a fast test.
    void cleanup() { rkQtDialogView::setTimerScale(1.0); }

    // A 107-character root is shortened in its middle inside a capped Drive column, whole in its
    // tooltip, and every rate and result column stays in view.
    void aLongRootKeepsTheFiguresInView()
    {
        const std::string root = "/mnt/" + std::string(50, 'a') + "/" + std::string(50, 'z') + "/";
        QCOMPARE(root.size(), std::size_t(107));
        // The last argument marks the slot as ignored, so it gives no row of its own. The row
        // under test is handed in through showRows, and its widths do not depend on a measurement.
        std::vector<rkDriveConfig> plan{rkPlanSlot(root, 1, 32, true)};
        rkDlgTestResult dialog(rkTestSettings{plan, 1, rkTestMode::writeAndRead});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        rkThroughputRun::Row row;
        row.columns = {"1",
                       root,
                       "1100.000 MB/s",
                       "1379.463 MB/s",
                       "1016.904 MB/s",
                       "Problem",
                       "1100.000 MB/s",
                       "1379.463 MB/s",
                       "1016.904 MB/s",
                       "Problem"};
        dialog.showRows({row});

        QTreeWidget* list = rateList(dialog);
        QHeaderView* header = list->header();
        QVERIFY(header->sectionSize(1) <= rkDriveColumnMaxWidth);
        QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
        QCOMPARE(list->topLevelItem(0)->toolTip(1), QString::fromStdString(root));
        QCOMPARE(list->topLevelItem(0)->text(1), QString::fromStdString(root));
        const int last = rkThroughputRun::kColumns - 1;
        // The right edge of the last section is its position in the viewport plus its width.
        // Beyond the viewport's width, the read result could be seen only by scrolling sideways.
        QVERIFY2(header->sectionViewportPosition(last) + header->sectionSize(last) <= list->viewport()->width(),
                 "the read result stays in view");
        for (int column = 2; column < rkThroughputRun::kColumns; ++column)
            QVERIFY(header->sectionSize(column) >=
                    list->fontMetrics().horizontalAdvance(list->topLevelItem(0)->text(column)));
    }

    void aShortTestRunsToItsEndAndTheButtonCloses()
    {
        rkTestFolder a, b, c;
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32), rkPlanSlot(b.root(), 1, 32, /*ignored*/ true),
                                           rkPlanSlot(c.root(), 2, 64)};
        rkQtDialogView::setTimerScale(kFast);
        rkMessageBoxAnswers answers(rkAnswerOk);
        rkDlgTestResult dialog(rkTestSettings{plan, 1, rkTestMode::write});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Test Result"));

        const int result = rkRunModal(dialog, [&] {
            QVERIFY(rkWaitFor([&] { return rkButtonText(dialog) == QStringLiteral("Close"); }));
            QCOMPARE(rkLabelText(dialog, kStatus), QStringLiteral("Processing Complete"));
            QCOMPARE(rkLabelText(dialog, kProgress), QStringLiteral("100% complete."));
            QCOMPARE(rkLabelText(dialog, kResult), QStringLiteral("Throughput OK"));
            QCOMPARE(answers.asked.size(), std::size_t(1));
            QCOMPARE(answers.asked[0].text, QStringLiteral("Test Complete"));
            QCOMPARE(answers.asked[0].caption, QStringLiteral("Sucess"));
            QVERIFY(answers.asked[0].buttons == rkMessageButtons::ok);
            QVERIFY(!writerRuns(plan));
            QVERIFY(!dialog.isRunning());

            QTreeWidget* list = rateList(dialog);
            QCOMPARE(list->columnCount(), rkThroughputRun::kColumns);
            for (int column = 0; column < rkThroughputRun::kColumns; ++column) {
                QCOMPARE(list->headerItem()->text(column),
                         QString::fromUtf8(rkThroughputRun::columnHeadings()[column]));
                // The table gives lower bounds: a column may be wider to fit its text, but not
                // narrower.
                QVERIFY(list->header()->sectionSize(column) >= rkLogicTestResult::columnWidths()[column]);
            }
            // The ignored drive has no row, and the numbers stay consecutive.
            QCOMPARE(list->topLevelItemCount(), 2);
            const QStringList first = rowOf(dialog, 0);
            const QStringList second = rowOf(dialog, 1);
            QCOMPARE(first.mid(0, 3), (QStringList{"1", QString::fromStdString(a.root()), "0.004 MB/s"}));
            QCOMPARE(second.mid(0, 3), (QStringList{"2", QString::fromStdString(c.root()), "0.017 MB/s"}));
            // Columns 2 to 5 hold the write side, three rates and a result, and columns 6 to 9 the
            // same for reading. A write test measures nothing there, which leaves four dashes.
            QCOMPARE(first[5], QStringLiteral("OK"));
            QCOMPARE(first.mid(6), QStringList(4, QStringLiteral("--")));
            QCOMPARE(rkClippedTexts(dialog), QStringList());
            QVERIFY(rkSaveScreenshot(dialog, "test-result-complete"));
            rkClickButton(dialog);
        });

        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(answers.asked.size(), std::size_t(1));
        // The test for a non-empty path gives the second part its meaning: with an empty path it
        // would look for a relative folder in the working directory and say nothing about drive b.
        QVERIFY(!b.path().empty() && !std::filesystem::exists(b.path() / "KorvelRecordingTest"));
    }

    void aValidatedTestMeasuresTheDirectionsOfItsMode_data()
    {
        // The mode travels as an int, since the type of a test data column has to be known to Qt's
        // meta-type system; it is cast back where the settings are built.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("read");
        QTest::newRow("write test") << int(rkTestMode::write) << true << false;
        QTest::newRow("read test") << int(rkTestMode::read) << false << true;
        QTest::newRow("write and read test") << int(rkTestMode::writeAndRead) << true << true;
    }
    void aValidatedTestMeasuresTheDirectionsOfItsMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, write);
        QFETCH(bool, read);
        rkTestFolder a;
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
        rkMessageBoxAnswers answers(rkAnswerOk);
        // The road of the main window: the test opens only after a validation that ended with OK.
        rkDlgTestValidation validation(rkTestSettings{plan, 1, static_cast<rkTestMode>(mode)}, nullptr,
                                       rkValidationPauses{10ms, 10ms, 10ms, 10ms});
        // The order matters for the rows that read: the validation leaves the data that the test
        // then reads back from the same plan.
        QCOMPARE(rkRunModal(validation, [&] { QVERIFY(rkWaitFor([&] { return !validation.isVisible(); })); }),
                 int(QDialog::Accepted));

        rkQtDialogView::setTimerScale(kFast);
        rkDlgTestResult dialog(rkTestSettings{plan, 1, static_cast<rkTestMode>(mode)});
        QStringList lastRow;
        rkRunModal(dialog, [&] {
            QVERIFY(rkWaitFor([&] { return !dialog.isRunning() && dialog.isVisible(); }));
            lastRow = rowOf(dialog, 0);
            rkClickButton(dialog);
        });

        QCOMPARE(lastRow.size(), rkThroughputRun::kColumns);
        // Looks at four columns from the given one: 2 to 5 for writing, 6 to 9 for reading. A
        // direction counts as shown unless all four hold dashes, so in a read test
        // directionShown(2) is false and directionShown(6) is true.
        const auto directionShown = [&](int first) {
            return lastRow.mid(first, 4) != QStringList(4, QStringLiteral("--"));
        };
        QCOMPARE(directionShown(2), write);
        QCOMPARE(directionShown(6), read);
        if (read) QCOMPARE(lastRow[9], QStringLiteral("OK"));
        QCOMPARE(rkLabelText(dialog, kResult), QStringLiteral("Throughput OK"));
    }

    void stopTestAsksAndYesEndsTheTestWithoutClosing()
    {
        rkTestFolder a;
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
        rkMessageBoxAnswers answers(rkAnswerNo);
        // The product's own timers: one real tick, then the stop.
        rkDlgTestResult dialog(rkTestSettings{plan, 1, rkTestMode::write});

        const int result = rkRunModal(dialog, [&] {
            // The first second shows the rows sampled before the start and blank lines.
            QCOMPARE(rateList(dialog)->topLevelItemCount(), 1);
            QCOMPARE(rkLabelText(dialog, kStatus), QString());
            QCOMPARE(rkButtonText(dialog), QStringLiteral("Stop Test"));

            QVERIFY(rkWaitFor([&] { return rkLabelText(dialog, kStatus) == QStringLiteral("Processing..."); }));
            // The seconds are padded to three digits, and a test of one minute stays below 100,
            // hence the fixed leading zero: 58 seconds left read "058".
            const QRegularExpression progress(QStringLiteral("^\\d+% complete\\. \\(0\\d\\d seconds remaining\\)$"));
            QVERIFY2(progress.match(rkLabelText(dialog, kProgress)).hasMatch(),
                     qPrintable(rkLabelText(dialog, kProgress)));
            QCOMPARE(rkLabelText(dialog, kResult), QString());

            rkClickButton(dialog);
            QCOMPARE(answers.asked.size(), std::size_t(1));
            QCOMPARE(answers.asked[0].text, kStopQuestion);
            QCOMPARE(answers.asked[0].caption, QStringLiteral("Confirmation"));
            QVERIFY(answers.asked[0].buttons == rkMessageButtons::yesNo);
            QVERIFY(dialog.isRunning());
            QVERIFY(writerRuns(plan));
            QCOMPARE(rkButtonText(dialog), QStringLiteral("Stop Test"));

            answers.answerWith(rkAnswerYes);
            // Read only now, since ticks before the stop may change the line. The stop has to
            // leave exactly this text and must not move it on to "100% complete.".
            const QString lastProgress = rkLabelText(dialog, kProgress);
            rkClickButton(dialog);
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.isRunning());
            QVERIFY(!writerRuns(plan));
            QCOMPARE(rkLabelText(dialog, kStatus), QStringLiteral("Processing Aborted"));
            QCOMPARE(rkLabelText(dialog, kProgress), lastProgress);
            QVERIFY2(rkLabelText(dialog, kResult).startsWith(QStringLiteral("Not proven: Stopped after ")),
                     qPrintable(rkLabelText(dialog, kResult)));
            QCOMPARE(rkButtonText(dialog), QStringLiteral("Close"));
            QCOMPARE(rkClippedTexts(dialog), QStringList());
            QVERIFY(rkSaveScreenshot(dialog, "test-result-aborted"));
            rkClickButton(dialog);
        });

        QCOMPARE(result, int(QDialog::Rejected));
        // Two questions, no "Test Complete", and none when closing.
        QCOMPARE(answers.asked.size(), std::size_t(2));
    }

    void aTestThatEndsWhileTheStopQuestionIsOpenStaysComplete()
    {
        rkTestFolder a;
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
        rkQtDialogView::setTimerScale(kFast);
        // Built before the answers object, because the callback below refers to the dialog.
        // Destruction goes in the reverse order, so the callback is gone before the dialog is.
        rkDlgTestResult dialog(rkTestSettings{plan, 1, rkTestMode::write});
        // Like a real box, the question keeps the timers running until it is answered.
        rkMessageBoxAnswers answers([&](const rkAskedBox& box) {
            // The wait nests a second box: the run ends while the question is open, "Test
            // Complete" is asked and answered with OK, and only then does the first question
            // return Yes. That late Yes meets a run that is already over and must not turn
            // "Processing Complete" into "Processing Aborted".
            if (box.caption == QStringLiteral("Confirmation")) rkWaitFor([&] { return !dialog.isRunning(); });
            return box.caption == QStringLiteral("Confirmation") ? int(rkAnswerYes) : int(rkAnswerOk);
        });

        rkRunModal(dialog, [&] {
            rkClickButton(dialog);
            QCOMPARE(rkLabelText(dialog, kStatus), QStringLiteral("Processing Complete"));
            QCOMPARE(rkLabelText(dialog, kProgress), QStringLiteral("100% complete."));
            QCOMPARE(rkButtonText(dialog), QStringLiteral("Close"));
            rkClickButton(dialog);
        });

        QCOMPARE(answers.asked.size(), std::size_t(2));
        QCOMPARE(answers.asked[1].text, QStringLiteral("Test Complete"));
    }

    // The page is offered once the test has ended, and holds what the dialog measured; a page that
    // cannot be written is said so, and leaves nothing behind.
    void saveReportIsOfferedOnceTheTestHasStoppedAndSavesItsPage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::newRow("a new file") << QStringLiteral("report <&>.html") << true;
        QTest::newRow("a folder that is not there") << QStringLiteral("missing/report.html") << false;
    }
    void saveReportIsOfferedOnceTheTestHasStoppedAndSavesItsPage()
    {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        rkTestFolder a, reports;
        // Only the reports folder itself exists, so the name with "missing/" in front gives a path
        // that cannot be opened for writing.
        const QString target = QString::fromStdString(reports.path().string()) + QLatin1Char('/') + name;
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
        rkMessageBoxAnswers answers(rkAnswerYes);
        rkSaveFileAnswer file(target);
        // The product's own timers: a few real ticks, then the stop.
        rkDlgTestResult dialog(rkTestSettings{plan, 1, rkTestMode::write});
        auto* save = dialog.findChild<QAction*>(QStringLiteral("saveReport"));
        QVERIFY(save);

        rkRunModal(dialog, [&] {
            QCOMPARE(save->text(), QStringLiteral("Save Report..."));
            QVERIFY(dialog.actions().contains(save));
            // With this policy Qt builds the context menu from the widget's own actions, so the
            // entry is offered there only while it is in actions().
            QCOMPARE(dialog.contextMenuPolicy(), Qt::ActionsContextMenu);
            QVERIFY(!save->isEnabled());
            QVERIFY(rkWaitFor([&] { return dialog.record().samplesOf(a.root()).size() >= 2; }));
            QVERIFY(dialog.isRunning());
            QVERIFY2(!save->isEnabled(), "nothing to report while the test runs");

            rkClickButton(dialog);
            QVERIFY(!dialog.isRunning());
            QVERIFY(save->isEnabled());
            save->trigger();
            QCOMPARE(file.asked.size(), std::size_t(1));
            QCOMPARE(file.asked[0].first, QStringLiteral("Save Report"));
            QVERIFY2(file.asked[0].second.endsWith(QStringLiteral(".html")), qPrintable(file.asked[0].second));
            QVERIFY(dialog.isVisible());
            rkClickButton(dialog);
        });

        QFile written(target);
        if (!saved) {
            QVERIFY(!written.exists());
            // The first entry is the stop question and the second the failure message. Requests
            // for a file name are counted apart, in file.asked.
            QCOMPARE(answers.asked.size(), std::size_t(2));
            QCOMPARE(answers.asked[1].caption, QStringLiteral("Save Report"));
            QVERIFY2(answers.asked[1].text.startsWith(QStringLiteral("Unable to save the report to ") + target),
                     qPrintable(answers.asked[1].text));
            QVERIFY(answers.asked[1].icon == rkMessageIcon::warning);
            return;
        }
        QCOMPARE(answers.asked.size(), std::size_t(1));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const rkHtmlPage page(written.readAll().toStdString());
        QVERIFY2(page.wellFormed(), page.error().c_str());
        // The page is held against the JSON text of the same record, so both forms of the report
        // have to tell the same figures. The run is over, so the record read here is the one the
        // page was made from.
        const auto disagreements =
            rkPageDisagreements(page, nlohmann::json::parse(rkReportJson::text(dialog.record())));
        // The message may be evaluated even when the check passes, and front() must not be called
        // on an empty list, hence the second test for emptiness.
        QVERIFY2(disagreements.empty(), disagreements.empty() ? "" : disagreements.front().c_str());
        QCOMPARE(QString::fromStdString(page.text("//h:td[@class='status']")),
                 rkLabelText(dialog, kStatus) + QStringLiteral(", ") + rkLabelText(dialog, kProgress));
        QCOMPARE(QString::fromStdString(page.text("//h:p[@id='verdict']")), rkLabelText(dialog, kResult));
        QCOMPARE(page.nodes("//s:polyline[@class='average']").size(), std::size_t(1));
        // The wait above was content with two samples, so the record must have gained at least one
        // more by the end of the run.
        QVERIFY(dialog.record().samplesOf(a.root()).size() >= 3);
    }

    void everyWayOutOfARunningTestStopsTheStreams_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("accept key") << QStringLiteral("accept");
        QTest::newRow("ended from outside") << QStringLiteral("done");
        QTest::newRow("destroyed") << QStringLiteral("destroy");
    }
    void everyWayOutOfARunningTestStopsTheStreams()
    {
        QFETCH(QString, way);
        rkTestFolder a;
        std::vector<rkDriveConfig> plan = {rkPlanSlot(a.root(), 1, 32)};
        // None of these ways may ask: a question would be answered with No and recorded in asked,
        // which has to stay empty.
        rkMessageBoxAnswers answers(rkAnswerNo);
        auto dialog = std::make_unique<rkDlgTestResult>(rkTestSettings{plan, 1, rkTestMode::write});

        // Here the dialog is shown without a modal run, so that the unique_ptr can destroy it
        // while the writers are at work.
        if (way == QStringLiteral("destroy")) {
            dialog->show();
            QVERIFY(rkWaitFor([&] { return writerRuns(plan); }));
            dialog.reset();
        } else {
            rkRunModal(*dialog, [&] {
                QVERIFY(rkWaitFor([&] { return writerRuns(plan); }));
                // accept is called through QDialog, where it is public; being virtual, it still
                // reaches an override in the derived dialog.
                if (way == QStringLiteral("accept"))
                    static_cast<QDialog&>(*dialog).accept();
                else
                    dialog->done(QDialog::Rejected);
            });
            // Asked only in this branch, because the other one has already destroyed the dialog.
            // The writers are checked for all three ways through the plan, which outlives it.
            QVERIFY(!dialog->isRunning());
        }
        QVERIFY(!writerRuns(plan));
        QVERIFY(answers.asked.empty());
    }
};

QTEST_MAIN(rkDlgTestResultTest)
#include "rkDlgTestResultTest.moc"
