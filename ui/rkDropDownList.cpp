#include "ui/rkDropDownList.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>

rkDropDownList::rkDropDownList(QWidget* parent) : QComboBox(parent)
{
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { giveItemsTheirToolTips(first, last); });
    connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(currentText()); });
}

void rkDropDownList::giveItemsTheirToolTips(int first, int last)
{
    for (int i = first; i <= last; ++i) setItemData(i, itemText(i), Qt::ToolTipRole);
}

int rkDropDownList::textRoom() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the label one pixel inside the edit field on either side.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
}

QString rkDropDownList::shownText() const
{
    return fontMetrics().elidedText(currentText(), kElideMode, textRoom());
}

void rkDropDownList::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void rkDropDownList::showPopup()
{
    // Measured when opened, so that it always fits the items the list holds now.
    QAbstractItemView* list = view();
    const int scrollBar = list->verticalScrollBar()->isVisible() ? list->verticalScrollBar()->sizeHint().width() : 0;
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
    QComboBox::showPopup();
}

void rkDropDownList::contextMenuEvent(QContextMenuEvent* event)
{
    // Nothing to cut or paste in a list that cannot be typed into: the window's menu shows instead.
    event->ignore();
}
