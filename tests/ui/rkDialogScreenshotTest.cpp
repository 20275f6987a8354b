/*
 * Opens the program's dialogs one after another, saves a picture of each and measures with font
 * metrics that their texts can be read. The helpers in the unnamed namespace do the measuring and
 * mostly skip hidden controls, so a dialog has to be shown, usually through shoot(), before it is
 * handed to them. The first test uses ordinary drives. The second uses two long mount points and
 * very high rates, and reads shortened texts back from tooltips. A failed QVERIFY or QCOMPARE
 * leaves only the function it stands in, so a test marked as failed inside a helper still goes on
 * to its next dialog.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include "dialogs/rkLogicTestResult.h"
#include "drives/rkTestMode.h"
#include "rkUiTestSupport.h"
#include "runs/rkThroughputRun.h"
#include "ui/CAboutDlg.h"
#include "ui/CKorvelStorageThroughputTestDlg.h"
#include "ui/rkDesktopLook.h"
#include "ui/rkDlgDriveConfig.h"
#include "ui/rkDlgTestResult.h"
#include "ui/rkDlgTestResultFileCopy.h"
#include "ui/rkDlgTestValidation.h"
#include "ui/rkDropDownList.h"
#include "ui/rkStaticText.h"

namespace {

using Main = CKorvelStorageThroughputTestDlg;

// Two mount points alike up to their last characters, as on a recording server with arrays.
const std::string kLongRoot1 = "/mnt/recording-array-07/video-store-1/";
const std::string kLongRoot2 = "/mnt/recording-array-07/video-store-2/";
// What tells the two apart, and so must stay in sight where a line shortens a root.
const QString kDistinctiveEnd = QStringLiteral("store-2/");

// Every text of the dialog fits its control: nothing is cut off in the dialog's font.
void expectTextsFit(QWidget& dialog)
{
    for (auto* label : dialog.findChildren<QLabel*>()) {
        // Before the dialog is shown no label counts as visible, and this loop would pass without
        // having checked one.
        if (label->text().isEmpty() || !label->isVisible()) continue;
        const QRect room = label->contentsRect();
        // A wrapped label grows downwards, so its need is a height at the present width; a single
        // line needs a width. The next check compares with the matching side of the room.
        const int needed = label->wordWrap() ? label->heightForWidth(room.width())
                                             : label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2((label->wordWrap() ? room.height() : room.width()) >= needed, qPrintable(label->text()));
        // For a single line the check above looked at the width only; this one catches a label too
        // low for one line of its font.
        QVERIFY2(room.height() >= label->fontMetrics().height(), qPrintable(label->text()));
    }
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        // The 8 pixels are room beside the caption: a caption 60 pixels wide asks for a button of
        // at least 68.
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 8,
                 qPrintable(button->text()));
    }
    // The size hint counts the box and its gap as well as the text. Hidden check boxes are
    // measured too.
    for (auto* check : dialog.findChildren<QCheckBox*>())
        QVERIFY2(check->width() >= check->sizeHint().width(), qPrintable(check->text()));
}

// Leaves the dialog open on return, because the checks that follow a shot need visible controls.
// Waiting for exposure keeps the picture from being taken before the window is on the screen.
void shoot(QWidget& dialog, const QString& name)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(rkSaveScreenshot(dialog, name));
}

// The tooltip a control shows when the pointer rests on it.
QString restingToolTip(QWidget* widget)
{
    const QPoint inside = widget->rect().center();
    // The event is sent straight to the widget, so no pointer has to move and no hover delay
    // passes. sendEvent returns after the widget has handled it, which is why the tooltip can be
    // read at once.
    QHelpEvent rest(QEvent::ToolTip, inside, widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &rest);
    // An empty string stands for "no tooltip came up". The tooltip belongs to the whole
    // application, so it is dismissed before returning and cannot be taken for the answer of the
    // next widget.
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

// Every column is at least as wide as in the dialog's table and as its heading and widest cell
// need, except that the Drive column (1) stops at its cap, so that a long root leaves the figures
// in view and shows both its ends; every cell carries its full text as a tooltip; a column the
// user narrows keeps both ends.
void expectColumnsReadable(QTreeWidget* list, std::span<const int> tableWidths)
{
    constexpr int kDriveColumn = 1;
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
    // Has to come before the loop, which indexes tableWidths by column without a bounds check of
    // its own.
    QCOMPARE(static_cast<std::size_t>(list->columnCount()), tableWidths.size());
    // Item views keep the focus frame margin plus one pixel free on both sides of a cell's text.
    // With a margin of 2 that makes 2 * (2 + 1) = 6 pixels.
    const int cellMargins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int headingMargins = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, list->header());
    for (int column = 0; column < list->columnCount(); ++column) {
        const int width = list->header()->sectionSize(column);
        const QString heading = list->headerItem()->text(column);
        QVERIFY2(width >= tableWidths[column], qPrintable(heading));
        QVERIFY2(width >= list->header()->fontMetrics().horizontalAdvance(heading) + headingMargins,
                 qPrintable(heading));
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            const QString text = item->text(column);
            // A Drive column standing exactly at its limit must be there for a reason: the text of
            // each row has to be too long for it. The limit is the larger of the table width and
            // the cap, so a cap below the table width has no effect here. At any other width the
            // text must fit whole.
            if (column == kDriveColumn && width == std::max(tableWidths[column], rkDriveColumnMaxWidth))
                QVERIFY2(width < list->fontMetrics().horizontalAdvance(text) + cellMargins, qPrintable(text));
            else
                QVERIFY2(width >= list->fontMetrics().horizontalAdvance(text) + cellMargins, qPrintable(text));
            // Compared by its start, because a tooltip may go on after the cell's text, as with
            // the "Sustained:" line of the test result.
            QVERIFY2(item->toolTip(column).startsWith(text), qPrintable(heading + ": " + text));
        }
    }
}

// Every drop-down item carries its full text as a tooltip; a closed list that cannot show its
// root whole shows both its ends; the open list is as wide as its longest item.
void expectDropDownsReadable(QWidget& dialog)
{
    for (auto* list : dialog.findChildren<rkDropDownList*>()) {
        if (!list->isVisible() || list->count() == 0) continue;
        QCOMPARE(list->toolTip(), list->currentText());
        int widest = 0;
        for (int i = 0; i < list->count(); ++i) {
            QCOMPARE(list->itemData(i, Qt::ToolTipRole).toString(), list->itemText(i));
            // Measured in the font of the open list, which need not be the font of the closed
            // control.
            widest = std::max(widest, list->view()->fontMetrics().horizontalAdvance(list->itemText(i)));
        }
        const QString shown = list->shownText();
        // A text shown whole needs no further check. A caller that wants the shortened case tested
        // has to make sure itself that the text is too long.
        if (shown != list->currentText()) {
            QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
            // For the second long root the two ends are "/m" and "-2/", and it is that last part
            // that tells it from the first root, which ends in "-1/".
            QVERIFY2(shown.startsWith(list->currentText().left(2)), qPrintable(shown));
            // The narrowest list (65 dialog units) still shows the number that ends the root.
            QVERIFY2(shown.endsWith(list->currentText().right(3)), qPrintable(shown));
        }
        list->showPopup();
        QVERIFY(rkWaitFor([&] { return list->view()->isVisible(); }));
        // The viewport leaves out the frame and a scroll bar, so this is the width the items
        // really get. The popup is closed again before the next list is opened.
        QVERIFY2(list->view()->viewport()->width() >= widest, qPrintable(list->currentText()));
        list->hidePopup();
    }
}

// A drive written at more than a gigabyte a second that still failed, beside one that kept up.
std::vector<rkThroughputRun::Row> fastRows()
{
    const std::string root1 = kLongRoot1;
    const std::string root2 = kLongRoot2;
    rkThroughputRun::Row first;
    // The ten cells come ready formatted and are shown as they are. The figures in write feed the
    // tooltips: the sustained rate goes to column 4 and the reason to column 5.
    first.columns = {"1", root1, "1100.000 MB/s", "1379.463 MB/s", "1016.904 MB/s", "Problem", "--", "--", "--", "--"};
    first.write.measured = true;
    first.write.sustainedMBps = 12.5;
    first.write.reason = "writing failed: No space left on device";
    rkThroughputRun::Row second;
    // This row has no reason, so its result cell must keep a plain "OK" as tooltip, while its
    // rates are the longest figures in the table.
    second.columns = {"2",  root2, "137486.253 MB/s", "140001.125 MB/s", "139876.500 MB/s", "OK", "--", "--",
                      "--", "--"};
    second.write.measured = true;
    second.write.sustainedMBps = 138000.0;
    return {first, second};
}

}  // namespace

class rkDialogScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so that every width below is measured with the desktop look
    // applied.
    void initTestCase() { rkApplyDesktopLook(); }

    void everyDialogIsTidy()
    {
        const rkTestDrives drives(3);
        rkMessageBoxAnswers messages;
        CKorvelStorageThroughputTestDlg window;
        // The indexes 0 to 2 match the three test drives. The last entry has the lowest values the
        // dialog accepts, 1 and 32, and puts an ignored drive into the plan.
        const struct {
            int drive;
            const char* cameras;
            const char* bitrate;
            bool ignore;
        } entries[] = {{0, "64", "2048", false}, {1, "16", "4096", false}, {2, "1", "32", true}};
        for (const auto& entry : entries) {
            // Has to exist before the click: the click opens a modal dialog and the function runs
            // while that dialog is open.
            rkModalAnswer<rkDlgDriveConfig> add([&](rkDlgDriveConfig* dialog) {
                // Controls are found by object name, which is "id" followed by the control's
                // number.
                dialog->findChild<QComboBox*>(QStringLiteral("id1005"))->setCurrentIndex(entry.drive);
                dialog->findChild<QLineEdit*>(QStringLiteral("id1006"))->setText(QString::fromUtf8(entry.cameras));
                dialog->findChild<QLineEdit*>(QStringLiteral("id1007"))->setText(QString::fromUtf8(entry.bitrate));
                dialog->findChild<QCheckBox*>(QStringLiteral("id1008"))->setChecked(entry.ignore);
                rkClickButton(*dialog, rkQtDialogView::kIdOk);
            });
            rkClickButton(window, CKorvelStorageThroughputTestDlg::kIdAddDrive);
            // A refused value would keep the dialog open, so this also proves that the entry was
            // accepted.
            QVERIFY(add.ran() && !add.leftOpen());
        }
        // The ignored drive counts as well: two active and one ignored make 3.
        QCOMPARE(window.plan().configCount(), 3u);
        shoot(window, QStringLiteral("main-window"));
        expectTextsFit(window);

        rkDriveConfig slot;
        rkDlgDriveConfig add(&slot, &window, false);
        shoot(add, QStringLiteral("drive-configuration-add"));
        expectTextsFit(add);
        // The dialog edits a copy of the window's second drive: the shot saves nothing.
        rkDriveConfig second = window.plan().configs()[1];
        rkDlgDriveConfig edit(&second, &window, true);
        shoot(edit, QStringLiteral("drive-configuration-edit"));
        expectTextsFit(edit);

        CAboutDlg about(&window);
        shoot(about, QStringLiteral("about"));
        expectTextsFit(about);
        // Covers the whole test: no message box may have come up while the plan was filled or the
        // dialogs were shown.
        QCOMPARE(messages.shown(), QStringList{});
    }

    // Long mount points and rates of a gigabyte a second or more, in every dialog.
    void longRootsAndFastRatesStayReadable()
    {
        const rkListedRoots roots({kLongRoot1, kLongRoot2});
        rkMessageBoxAnswers messages;
        Main window;
        for (const int drive : {0, 1}) {
            rkModalAnswer<rkDlgDriveConfig> add([&](rkDlgDriveConfig* dialog) {
                dialog->findChild<QComboBox*>(QStringLiteral("id1005"))->setCurrentIndex(drive);
                // 9999 and 102400 are the upper limits of the two fields and so give the rate
                // column a very long figure to show.
                dialog->findChild<QLineEdit*>(QStringLiteral("id1006"))->setText(QStringLiteral("9999"));
                dialog->findChild<QLineEdit*>(QStringLiteral("id1007"))->setText(QStringLiteral("102400"));
                rkClickButton(*dialog, rkQtDialogView::kIdOk);
            });
            rkClickButton(window, Main::kIdAddDrive);
            QVERIFY(add.ran() && !add.leftOpen());
        }
        window.findChild<QComboBox*>(QStringLiteral("id%1").arg(Main::kIdSourceList))->setCurrentIndex(1);
        shoot(window, QStringLiteral("long-roots-main-window"));
        auto* plan = window.findChild<QTreeWidget*>(QStringLiteral("id%1").arg(Main::kIdConfigList));
        QCOMPARE(plan->topLevelItem(1)->text(3), QStringLiteral("137486.253 MB/s"));
        expectColumnsReadable(plan, std::array{45, 70, 70, 120, 120, 150});
        expectDropDownsReadable(window);

        rkDriveConfig second = window.plan().configs()[1];
        rkDlgDriveConfig edit(&second, &window, true);
        shoot(edit, QStringLiteral("long-roots-drive-configuration-edit"));
        auto* drive = edit.findChild<rkDropDownList*>(QStringLiteral("id%1").arg(rkDlgDriveConfig::kIdDrive));
        QCOMPARE(drive->currentText(), QString::fromStdString(kLongRoot2));
        QCOMPARE(rkDropDownList::kElideMode, Qt::ElideMiddle);
        // Without this, expectDropDownsReadable() would skip its checks of the ellipsis and of
        // both ends if the root happened to fit.
        QVERIFY2(drive->shownText() != drive->currentText(), "the root is too long for the closed list");
        expectDropDownsReadable(edit);

        CAboutDlg about(&window);
        shoot(about, QStringLiteral("long-roots-about"));

        // Declared before the dialog that is built from it, and therefore destroyed after it.
        std::vector<rkDriveConfig> missing{rkPlanSlot(kLongRoot2, 9999, 102400)};
        rkDlgTestValidation validation(rkTestSettings{missing, 1, rkTestMode::write}, nullptr, rkValidationPauses{});
        validation.show();
        const QString failed =
            QStringLiteral("Error. Insufficient storage space on drive: ") + QString::fromStdString(kLongRoot2);
        auto* spaceDetail = validation.findChild<rkStaticText*>(QStringLiteral("id1015"));
        // text() is the whole message, even where the control draws a shortened one; shownText()
        // below is what can be seen.
        QVERIFY(rkWaitFor([&] { return spaceDetail->text() == failed; }));
        shoot(validation, QStringLiteral("long-roots-validation-failed"));
        // Shows that the line really is cut. The two checks after it would otherwise hold for the
        // full message as well.
        QVERIFY2(spaceDetail->isElided(), qPrintable(spaceDetail->shownText()));
        QVERIFY2(spaceDetail->shownText().endsWith(kDistinctiveEnd), qPrintable(spaceDetail->shownText()));
        QVERIFY2(spaceDetail->shownText().startsWith(QStringLiteral("Error.")), qPrintable(spaceDetail->shownText()));
        QCOMPARE(restingToolTip(spaceDetail), failed);

        rkDlgTestResultFileCopy copy(QString::fromStdString(kLongRoot1), QString::fromStdString(kLongRoot2), 1, nullptr,
                                     rkFileCopyPauses{});
        copy.show();
        // The button reads "Close" once the run is over, so the picture shows the final state.
        QVERIFY(rkWaitFor([&] { return rkButtonText(copy) == QStringLiteral("Close"); }));
        shoot(copy, QStringLiteral("long-roots-file-copy-failed"));
        expectTextsFit(copy);

        // No drive takes part, so the rows shown are the crafted ones alone until the first tick.
        std::vector<rkDriveConfig> ignored{rkPlanSlot(kLongRoot1, 1, 32, true)};
        rkDlgTestResult test(rkTestSettings{ignored, 1, rkTestMode::write});
        test.show();
        QVERIFY(QTest::qWaitForWindowExposed(&test));
        test.showRows(fastRows());
        QVERIFY(rkSaveScreenshot(test, QStringLiteral("fast-rates-test-result")));
        auto* rates = test.findChild<QTreeWidget*>(QStringLiteral("id1013"));
        expectColumnsReadable(rates, rkLogicTestResult::columnWidths());
        const QTreeWidgetItem* failedRow = rates->topLevelItem(0);
        // The tooltip joins the cell's text and the reason with a colon. In column 4 the sustained
        // rate follows on a second line with three decimals, so 12.5 becomes "12.500 MB/s".
        QCOMPARE(failedRow->toolTip(5), QStringLiteral("Problem: writing failed: No space left on device"));
        QCOMPARE(failedRow->toolTip(4), QStringLiteral("1016.904 MB/s\nSustained: 12.500 MB/s"));
        QCOMPARE(rates->topLevelItem(1)->toolTip(5), QStringLiteral("OK"));
        QCOMPARE(rates->topLevelItem(1)->toolTip(4), QStringLiteral("139876.500 MB/s\nSustained: 138000.000 MB/s"));
        QCOMPARE(failedRow->toolTip(9), QStringLiteral("--"));
    }
};

QTEST_MAIN(rkDialogScreenshotTest)
#include "rkDialogScreenshotTest.moc"
