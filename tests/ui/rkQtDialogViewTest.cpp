/*
 * Tests that a Qt dialog built from a table puts its controls where the table says. Expected
 * rectangles come from the view's own toPixels, fed with the base units of the dialog's actual
 * font, so the placement tests do not depend on which font is installed; one test pins the
 * conversion itself to fixed numbers. Widgets are then found by object name, by control id or by
 * their rectangle.
 */
#include <algorithm>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDialogTables.h"
#include "ui/rkQtDialogView.h"

class rkQtDialogViewTest : public QObject {
    Q_OBJECT

private slots:
    void dejaVuSans9PtGivesSevenAndFourteen()
    {
        const QFont font(QStringLiteral("DejaVu Sans"), 9);
        // QFont keeps the family that was asked for, while QFontInfo reports the one really
        // matched. A substitute font has other metrics, so the fixed numbers below would not apply
        // to it.
        if (QFontInfo(font).family() != QStringLiteral("DejaVu Sans")) QSKIP("DejaVu Sans is not installed");
        QCOMPARE(rkQtDialogView::dialogBaseUnits(font), QSize(7, 14));
        // Horizontal units are quarters of the base width and vertical ones eighths of the base
        // height, with fractions dropped: 16*7/4 = 28, 183*14/8 = 320.25 gives 320, 58*7/4 = 101.5
        // gives 101, and 14*14/8 = 24.5 gives 24.
        QCOMPARE(rkQtDialogView::toPixels(QRect(16, 183, 58, 14), QSize(7, 14)), QRect(28, 320, 101, 24));
    }

    void controlsArePlacedAndFoundById()
    {
        const rkDialogTemplate t{130,
                                 "Caption",
                                 100,
                                 80,
                                 {{2, rkControlKind::pushButton, "Abort", 10, 20, 40, 14},
                                  {1012, rkControlKind::staticText, "Line", 4, 4, 80, 8}}};
        rkQtDialogView dialog(t);
        const QSize base = rkQtDialogView::dialogBaseUnits(dialog.font());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Caption"));
        QCOMPARE(dialog.size(), rkQtDialogView::toPixels(QRect(0, 0, 100, 80), base).size());
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("id2"));
        QVERIFY(button);
        QCOMPARE(button, dialog.control<QPushButton>(2));
        QCOMPARE(button->geometry(), rkQtDialogView::toPixels(QRect(10, 20, 40, 14), base));
    }

    // A text stands in the middle of its height only where its table says so (the validation
    // dialog's lines); everywhere else it starts at its top.
    void staticTextsAreTopAlignedUnlessCentredByTheirTable()
    {
        // Counting the centred labels makes the test fail if the validation table loses such
        // lines, which the loop alone would pass over in silence.
        int centred = 0;
        for (const rkDialogTemplate* table :
             {&rkDialogTables::about(), &rkDialogTables::mainWindow(), &rkDialogTables::driveConfig(),
              &rkDialogTables::validation(), &rkDialogTables::testResult(), &rkDialogTables::fileCopy(),
              &rkDialogTables::recordingCheck()}) {
            rkQtDialogView dialog(*table);
            const QSize base = rkQtDialogView::dialogBaseUnits(dialog.font());
            const auto labels = dialog.findChildren<QLabel*>();
            for (const rkControlTemplate& c : table->controls) {
                if (c.kind != rkControlKind::staticText) continue;
                // This compares addresses, so it relies on validation() returning a reference to
                // the same object at every call.
                const bool expectCentred = table == &rkDialogTables::validation() && c.id != rkIds::validation::kHeader;
                centred += expectCentred;
                const QRect place = rkQtDialogView::toPixels(QRect(c.x, c.y, c.width, c.height), base);
                const auto found =
                    std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->geometry() == place; });
                QVERIFY(found != labels.end());
                const Qt::Alignment vertical = (*found)->alignment() & Qt::AlignVertical_Mask;
                QCOMPARE(vertical, expectCentred ? Qt::AlignVCenter : Qt::AlignTop);
            }
        }
        // The worker's eight, then the fill's two and the health's one.
        QCOMPARE(centred, 11);
    }
};

QTEST_MAIN(rkQtDialogViewTest)
#include "rkQtDialogViewTest.moc"
