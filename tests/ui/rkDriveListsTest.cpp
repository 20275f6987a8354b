/*
 * Checks the helpers that fill a drive combo box and read its choice, against catalogues of three,
 * two and no drives. Each test creates its rkTestDrives before the fill, because that decides
 * which roots the combo receives.
 */
#include <QComboBox>
#include <QTest>

#include "rkUiTestSupport.h"
#include "ui/rkDriveLists.h"

class rkDriveListsTest : public QObject {
    Q_OBJECT

private slots:
    void offersEveryCatalogueRootInOrderWithTheFirstSelected()
    {
        const rkTestDrives drives(3);
        QComboBox list;
        // An old item shows that the fill replaces the content: with it kept, the count would be
        // 4, not 3.
        list.addItem(QStringLiteral("left over from before"));
        QVERIFY(fillDriveCombo(&list));
        QCOMPARE(list.count(), 3);
        for (int i = 0; i < 3; ++i) QCOMPARE(list.itemText(i), drives.root(i));
        QCOMPARE(list.currentIndex(), 0);
    }

    void selectionTextFallsBackToTheFirstItem()
    {
        const rkTestDrives drives(2);
        QComboBox list;
        fillDriveCombo(&list);
        QString text;
        list.setCurrentIndex(1);
        QVERIFY(comboSelectionText(&list, &text));
        QCOMPARE(text, drives.root(1));
        // Index -1 leaves no current item, so the text comes from item 0.
        list.setCurrentIndex(-1);
        QVERIFY(comboSelectionText(&list, &text));
        QCOMPARE(text, drives.root(0));
    }

    void noDriveGivesNoText()
    {
        const rkTestDrives drives(0);
        QComboBox list;
        QVERIFY(fillDriveCombo(&list));
        QCOMPARE(list.count(), 0);
        // The old text shows that a failed call also empties the output string.
        QString text = QStringLiteral("stale");
        QVERIFY(!comboSelectionText(&list, &text));
        QVERIFY(text.isEmpty());
        QVERIFY(!comboSelectionText(nullptr, &text));
        QVERIFY(!comboSelectionText(&list, nullptr));
    }
};

QTEST_MAIN(rkDriveListsTest)
#include "rkDriveListsTest.moc"
