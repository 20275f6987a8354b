/*
 * Turns a table of controls into a dialog of fixed size, placed in units measured from its font.
 * Button clicks, accept() and reject() all lead to onCommand, and timers to onTimer, which derived
 * classes override. Closing goes through endDialog, which calls QDialog::done directly, because
 * accept() or reject() would lead back into onCommand.
 */
#include "ui/rkDialogTemplate.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <cmath>

#include "ui/rkDropDownList.h"
#include "ui/rkStaticText.h"

namespace {
// Shared by all dialogs and read when a timer is started, so a change leaves timers already
// running at their old pace.
std::atomic<double> timerScale{1.0};
}

rkTemplateDialog::rkTemplateDialog(const rkDialogTemplate& dialogTemplate, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    setObjectName(QStringLiteral("dialog%1").arg(dialogTemplate.resourceId));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const QSize base = dialogBaseUnits(font());
    for (const auto& control : dialogTemplate.controls) {
        QWidget* widget = createControl(control);
        widget->setObjectName(QStringLiteral("id%1").arg(control.id));
        widget->setGeometry(toPixels(QRect(control.x, control.y, control.width, control.height), base));
        controls_.insert(control.id, widget);
    }
    setFixedSize(toPixels(QRect(0, 0, dialogTemplate.width, dialogTemplate.height), base).size());
}

QSize rkTemplateDialog::dialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Averages the 52 letters, rounded to the nearest pixel: an advance of 364 gives 364 / 26 =
    // 14, then (14 + 1) / 2 = 7.
    return {(advance / 26 + 1) / 2, metrics.height()};
}

QRect rkTemplateDialog::toPixels(const QRect& du, const QSize& base)
{
    // Multiplied before dividing to keep the fraction as long as possible: 7 units at base width 7
    // give 49 / 4 = 12 pixels, where 7 / 4 first would give 7.
    return {du.x() * base.width() / 4, du.y() * base.height() / 8, du.width() * base.width() / 4,
            du.height() * base.height() / 8};
}

void rkTemplateDialog::setTimerScale(double scale)
{
    timerScale = scale;
}

QWidget* rkTemplateDialog::createControl(const rkControlTemplate& c)
{
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    switch (c.kind) {
    case rkControlKind::staticText: {
        auto* label = new rkStaticText(text, this);
        label->setAlignment(c.alignment);
        label->setWordWrap(c.height > 14);
        return label;
    }
    case rkControlKind::pushButton:
    case rkControlKind::defaultPushButton: {
        auto* button = new QPushButton(text, this);
        // Every button takes Enter while it has the focus; the default button takes it otherwise.
        button->setAutoDefault(true);
        button->setDefault(c.kind == rkControlKind::defaultPushButton);
        // The id is captured by value because the click comes after c has gone out of scope.
        connect(button, &QPushButton::clicked, this, [this, id = c.id] { onCommand(id); });
        return button;
    }
    case rkControlKind::edit: return new QLineEdit(text, this);
    case rkControlKind::dropDownList: return new rkDropDownList(this);
    case rkControlKind::checkBox: return new QCheckBox(text, this);
    case rkControlKind::groupBox: {
        auto* group = new QGroupBox(text, this);
        // Sent to the back, so the frame does not cover controls created before it and take their
        // clicks.
        group->lower();
        return group;
    }
    case rkControlKind::listView: {
        auto* list = new QTreeWidget(this);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setItemsExpandable(false);
        list->header()->setStretchLastSection(false);
        return list;
    }
    case rkControlKind::icon: {
        auto* label = new QLabel(this);
        // Without an icon of its own at this point, the dialog gets the application's icon from
        // windowIcon().
        label->setPixmap(windowIcon().pixmap(32, 32));
        return label;
    }
    }
    return new QWidget(this);
}

void rkTemplateDialog::onCommand(int id)
{
    if (id == kIdOk) endDialog(QDialog::Accepted);
    if (id == kIdCancel) endDialog(QDialog::Rejected);
}

void rkTemplateDialog::startProductTimer(int id, int milliseconds)
{
    // A reference into the hash, so the assignment below stores the new timer. A later start with
    // the same id reuses it and sets its interval anew, without a second connection.
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        // A coarse timer may fire up to 5 % early; the product's timers never fire before their time.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] { onTimer(id); });
    }
    // At least 1 ms, since an interval of 0 would fire on each pass of the event loop: 100 ms at
    // scale 0.001 rounds to 0 and becomes 1.
    timer->start(std::max(1, static_cast<int>(std::lround(milliseconds * timerScale.load()))));
}

void rkTemplateDialog::stopProductTimer(int id)
{
    // An id that was never started yields null, and nothing happens.
    if (QTimer* timer = timers_.value(id)) timer->stop();
}

void rkTemplateDialog::onTimer(int) {}
