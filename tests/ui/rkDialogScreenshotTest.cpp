#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "rkUiTestSupport.h"
#include "ui/CAboutDlg.h"
#include "ui/CKorvelStorageThroughputTestDlg.h"
#include "ui/rkDesktopLook.h"
#include "ui/rkDlgDriveConfig.h"

namespace {

// Every text of the dialog fits its control: nothing is cut off in the dialog's font.
void expectTextsFit(QWidget& dialog)
{
    for (auto* label : dialog.findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisible()) continue;
        const QRect room = label->contentsRect();
        const int needed = label->wordWrap() ? label->heightForWidth(room.width())
                                             : label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2((label->wordWrap() ? room.height() : room.width()) >= needed, qPrintable(label->text()));
        QVERIFY2(room.height() >= label->fontMetrics().height(), qPrintable(label->text()));
    }
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 8,
                 qPrintable(button->text()));
    }
    for (auto* check : dialog.findChildren<QCheckBox*>())
        QVERIFY2(check->width() >= check->sizeHint().width(), qPrintable(check->text()));
}

void shoot(QWidget& dialog, const QString& name)
{
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    expectTextsFit(dialog);
    QVERIFY(rkSaveScreenshot(dialog, name));
}

}  // namespace

class rkDialogScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { rkApplyDesktopLook(); }

    void everyDialogIsTidy()
    {
        const rkTestDrives drives(3);
        rkMessageBoxAnswers messages;
        CKorvelStorageThroughputTestDlg window;
        const struct {
            int drive;
            const char* cameras;
            const char* bitrate;
            bool ignore;
        } entries[] = {{0, "64", "2048", false}, {1, "16", "4096", false}, {2, "1", "32", true}};
        for (const auto& entry : entries) {
            rkModalAnswer<rkDlgDriveConfig> add([&](rkDlgDriveConfig* dialog) {
                dialog->findChild<QComboBox*>(QStringLiteral("id1005"))->setCurrentIndex(entry.drive);
                dialog->findChild<QLineEdit*>(QStringLiteral("id1006"))->setText(QString::fromUtf8(entry.cameras));
                dialog->findChild<QLineEdit*>(QStringLiteral("id1007"))->setText(QString::fromUtf8(entry.bitrate));
                dialog->findChild<QCheckBox*>(QStringLiteral("id1008"))->setChecked(entry.ignore);
                rkClickButton(*dialog, rkTemplateDialog::kIdOk);
            });
            rkClickButton(window, CKorvelStorageThroughputTestDlg::kIdAddDrive);
            QVERIFY(add.ran() && !add.leftOpen());
        }
        QCOMPARE(window.plan().configCount(), 3u);
        shoot(window, QStringLiteral("main-window"));

        rkDriveConfig slot;
        rkDlgDriveConfig add(&slot, &window, false);
        shoot(add, QStringLiteral("drive-configuration-add"));
        rkDlgDriveConfig edit(&window.plan().configs()[1], &window, true);
        shoot(edit, QStringLiteral("drive-configuration-edit"));

        CAboutDlg about(&window);
        shoot(about, QStringLiteral("about"));
        QCOMPARE(messages.shown(), QStringList{});
    }
};

QTEST_MAIN(rkDialogScreenshotTest)
#include "rkDialogScreenshotTest.moc"
