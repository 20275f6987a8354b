#pragma once

#include <QComboBox>

// A drop-down list whose items cannot be typed. Drive roots on Linux are mount points, often far
// longer than the list is wide and alike at their start: the closed list elides the current item
// in the middle, keeping the distinctive end, every item carries its full text as a tooltip, and
// the open list is as wide as its longest item.
class rkDropDownList : public QComboBox {
    Q_OBJECT

public:
    explicit rkDropDownList(QWidget* parent = nullptr);

    // The current item's text as the closed list paints it.
    QString shownText() const;
    static constexpr Qt::TextElideMode kElideMode = Qt::ElideMiddle;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int textRoom() const;
    void giveItemsTheirToolTips(int first, int last);
};
