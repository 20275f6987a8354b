/*
 * Paints a label's text shortened in the middle when it is wider than the contents, with the whole
 * text as its tooltip. Painting and tooltip both decide through isElided(), which measures afresh
 * at the current width, so a resize or a new text leaves nothing stale.
 */
#include "ui/rkStaticText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

rkStaticText::rkStaticText(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString rkStaticText::shownText() const
{
    // Wrapped or multi-line text comes back whole, so isElided() is false and QLabel paints it.
    if (wordWrap() || text().contains(QLatin1Char('\n'))) return text();
    return fontMetrics().elidedText(text(), kElideMode, contentsRect().width());
}

void rkStaticText::paintEvent(QPaintEvent* event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

bool rkStaticText::event(QEvent* event)
{
    // Asked when the pointer rests on the line, so the tooltip follows every new text.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isElided())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}
