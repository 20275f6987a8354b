/*
 * Builds a dialog's widgets from a table and carries the traffic between them and a logic object.
 * The constructor creates the controls and files them by id; setLogic comes after it, because the
 * logic may set up those controls at once. Clicks, Enter, Esc, timer ticks and the end of the
 * modal run go to the logic, which acts on the dialog through the rkDialogView methods. These look
 * a control up by id, and an id without a control of the fitting kind does nothing or gives an
 * empty result.
 */
#include "ui/rkQtDialogView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <cmath>

#include "ui/rkDigitsOnly.h"
#include "ui/rkDropDownList.h"
#include "ui/rkFileDialog.h"
#include "ui/rkListColumns.h"
#include "ui/rkMessageBox.h"
#include "ui/rkStaticText.h"

namespace {
// Shared by all dialogs and read when a timer is started, so a change does not touch timers
// already running.
std::atomic<double> timerScale{1.0};
}

// The table is kept by reference for keyPressEvent, so it must outlive the dialog.
rkQtDialogView::rkQtDialogView(const rkDialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), table_(dialogTemplate)
{
    setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    setObjectName(QStringLiteral("dialog%1").arg(dialogTemplate.resourceId));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const QSize base = dialogBaseUnits(font());
    // Qt's default tab order is the order of creation, so the order of the table is also the order
    // in which Tab visits the controls.
    for (const auto& control : dialogTemplate.controls) {
        QWidget* widget = createControl(control);
        widget->setObjectName(QStringLiteral("id%1").arg(control.id));
        widget->setGeometry(toPixels(QRect(control.x, control.y, control.width, control.height), base));
        // Where an id occurs twice, the later control replaces the earlier one in the lookup; both
        // remain children of the dialog.
        controls_.insert(control.id, widget);
    }
    setFixedSize(toPixels(QRect(0, 0, dialogTemplate.width, dialogTemplate.height), base).size());
    firstFocus_ = rkDialogTables::firstFocus(dialogTemplate);
}

rkQtDialogView::~rkQtDialogView()
{
    // reset() empties logic_ before it deletes the object, so a handler entered meanwhile finds no
    // logic to call.
    logic_.reset();
}

void rkQtDialogView::setLogic(std::unique_ptr<rkLogicDialog> logic)
{
    // Call this once and with a real logic: onInit is called unchecked, and each call adds another
    // connection to finished.
    logic_ = std::move(logic);
    // However the modal run ends (a command, Esc, the close box or done() from outside), the logic
    // hears of it: a worker's channel closes, a running test stops its streams.
    connect(this, &QDialog::finished, this, [this] {
        if (logic_) logic_->onEnded();
    });
    // Comes last, so that logic_ is set and the end of the dialog is connected by the time the
    // logic starts using the view.
    logic_->onInit();
}

void rkQtDialogView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show counts; showing the dialog again neither moves the focus nor calls
    // onShown.
    if (shown_) return;
    shown_ = true;
    // A dialog opens with the focus on its first control, not on its default button: Space right
    // after the start must not ask to close the application.
    if (QWidget* first = control(firstFocus_); first && !focusWidget()) first->setFocus(Qt::TabFocusReason);
    // After the focus has been placed, so that the logic may still move it.
    if (logic_) logic_->onShown();
}

void rkQtDialogView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric pad carries KeypadModifier and counts as plain Enter. Enter with Shift,
    // Ctrl or Alt goes to QDialog, as do all other keys, among them Esc, which comes back through
    // reject().
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // A focused push button takes Enter itself; any other control passes it up to here.
    int focused = rkIdStatic;
    // The focus may sit on an inner widget that has no id of its own, so the search climbs through
    // the parents until one is found in controls_. If it reaches the dialog first, focused stays
    // rkIdStatic.
    for (QWidget* widget = focusWidget(); widget && widget != this && focused == rkIdStatic;
         widget = widget->parentWidget())
        focused = controls_.key(widget, rkIdStatic);
    auto* button = control<QAbstractButton>(rkDialogTables::enterCommand(table_, focused));
    // With the button missing or disabled the key is still accepted, so it does not travel on to a
    // parent.
    if (button && button->isEnabled()) button->click();
    event->accept();
}

QSize rkQtDialogView::dialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int advance =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The string has 52 letters, so advance / 26 is twice their average width, and adding 1 before
    // halving rounds to the nearest pixel: 390 / 26 = 15, and (15 + 1) / 2 = 8 for an average of
    // 7.5.
    return {(advance / 26 + 1) / 2, metrics.height()};
}

QRect rkQtDialogView::toPixels(const QRect& du, const QSize& base)
{
    // Multiplying before dividing keeps the precision, and the remainder is dropped. With a base
    // of 7 by 15, a control of 50 by 14 units becomes 350 / 4 = 87 by 210 / 8 = 26 pixels.
    return {du.x() * base.width() / 4, du.y() * base.height() / 8, du.width() * base.width() / 4,
            du.height() * base.height() / 8};
}

void rkQtDialogView::setTimerScale(double scale)
{
    timerScale = scale;
}

QWidget* rkQtDialogView::createControl(const rkControlTemplate& c)
{
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    switch (c.kind) {
        case rkControlKind::staticText: {
            auto* label = new rkStaticText(text, this);
            label->setAlignment(Qt::AlignLeft | (c.style & rkStyleVerticallyCentred ? Qt::AlignVCenter : Qt::AlignTop));
            // Eight units are one line of text, so a label of up to 14 has no room for a second
            // line, which would need 16, and is not wrapped.
            label->setWordWrap(c.height > 14);
            return label;
        }
        case rkControlKind::pushButton:
        case rkControlKind::defaultPushButton: {
            auto* button = new QPushButton(text, this);
            // Every button takes Enter while it has the focus; the default button takes it otherwise.
            button->setAutoDefault(true);
            button->setDefault(c.kind == rkControlKind::defaultPushButton);
            connect(button, &QPushButton::clicked, this, [this, id = c.id] { onCommand(id); });
            return button;
        }
        case rkControlKind::edit: {
            auto* edit = new QLineEdit(text, this);
            if (c.style & rkStyleNumber) rkMakeDigitsOnly(edit);
            return edit;
        }
        case rkControlKind::dropDownList:
            return new rkDropDownList(this);
        case rkControlKind::checkBox:
            return new QCheckBox(text, this);
        case rkControlKind::groupBox: {
            auto* group = new QGroupBox(text, this);
            // Puts the frame beneath its siblings, so that controls created before it are not
            // covered and still get the mouse.
            group->lower();
            return group;
        }
        case rkControlKind::listView: {
            auto* list = new QTreeWidget(this);
            list->setRootIsDecorated(false);
            list->setUniformRowHeights(true);
            list->setItemsExpandable(false);
            // A stretched last section would fill the remaining space and override the width that
            // rkFitColumns gives it.
            list->header()->setStretchLastSection(false);
            list->setSelectionMode(c.style & rkStyleSingleSelection ? QAbstractItemView::SingleSelection
                                                                    : QAbstractItemView::ExtendedSelection);
            list->setSelectionBehavior(QAbstractItemView::SelectRows);
            list->setAllColumnsShowFocus(true);
            if (c.style & rkStyleShowSelectionAlways) {
                // The selection stays as visible when the list loses the focus to a button.
                QPalette palette = list->palette();
                palette.setColor(QPalette::Inactive, QPalette::Highlight,
                                 palette.color(QPalette::Active, QPalette::Highlight));
                palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                                 palette.color(QPalette::Active, QPalette::HighlightedText));
                list->setPalette(palette);
            }
            return list;
        }
        case rkControlKind::icon: {
            auto* label = new QLabel(this);
            label->setPixmap(windowIcon().pixmap(32, 32));
            return label;
        }
    }
    // A kind without a case above gets a plain widget, so the constructor always has something to
    // name and place.
    return new QWidget(this);
}

void rkQtDialogView::onCommand(int id)
{
    if (logic_) {
        logic_->onCommand(id);
        return;
    }
    // Uses done(), because accept() and reject() are overridden to call onCommand and would
    // recurse without end. Other ids do nothing here.
    if (id == kIdOk) done(QDialog::Accepted);
    if (id == kIdCancel) done(QDialog::Rejected);
}

void rkQtDialogView::startDialogTimer(int id, int milliseconds)
{
    // A reference into the hash: the first use of an id inserts a null entry, and the assignment
    // below fills it. Later starts reuse the timer, so its timeout is connected only once.
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        // A coarse timer may fire up to 5 % early; a dialog's timer never fires before its time, or the
        // end timer would cut the test short.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, id] { onTimer(id); });
    }
    // Starting a running timer begins its interval anew. The floor of 1 matters at small scales:
    // 20 ms at 0.01 rounds to 0, and a timer of 0 would fire on every pass of the event loop.
    timer->start(std::max(1, static_cast<int>(std::lround(milliseconds * timerScale.load()))));
}

void rkQtDialogView::stopDialogTimer(int id)
{
    // An unknown id gives null and is not inserted. The stopped timer is kept for the next start.
    if (QTimer* timer = timers_.value(id)) timer->stop();
}

void rkQtDialogView::onTimer(int id)
{
    if (logic_) logic_->onTimer(id);
}

void rkQtDialogView::setText(int id, const std::string& text)
{
    const QString value = QString::fromStdString(text);
    QWidget* widget = control(id);
    // The four kinds are unrelated classes, so at most one cast succeeds; with a null widget none
    // does.
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(value);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(value);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(value);
    if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(value);
}

std::string rkQtDialogView::text(int id) const
{
    const auto* edit = control<QLineEdit>(id);
    return edit ? edit->text().toStdString() : std::string();
}

void rkQtDialogView::enable(int id, bool enabled)
{
    if (QWidget* widget = control(id)) widget->setEnabled(enabled);
}

void rkQtDialogView::show(int id, bool visible)
{
    if (QWidget* widget = control(id)) widget->setVisible(visible);
}

void rkQtDialogView::focus(int id)
{
    QWidget* widget = control(id);
    if (!widget) return;
    widget->setFocus();
    // With the old text selected, the next key typed replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
}

void rkQtDialogView::setChecked(int id, bool checked)
{
    if (auto* check = control<QAbstractButton>(id)) check->setChecked(checked);
}

bool rkQtDialogView::isChecked(int id) const
{
    const auto* check = control<QAbstractButton>(id);
    return check && check->isChecked();
}

void rkQtDialogView::setItems(int id, const std::vector<std::string>& items)
{
    auto* list = control<QComboBox>(id);
    if (!list) return;
    // QComboBox selects the first item added to an empty list, so a refilled list stands at item 0
    // until select() changes it.
    list->clear();
    for (const auto& item : items) list->addItem(QString::fromStdString(item));
}

void rkQtDialogView::select(int id, int index)
{
    if (auto* list = control<QComboBox>(id)) list->setCurrentIndex(index);
}

int rkQtDialogView::selection(int id) const
{
    const auto* list = control<QComboBox>(id);
    return list ? list->currentIndex() : -1;
}

void rkQtDialogView::setColumns(int id, const std::vector<rkListColumn>& columns)
{
    auto* list = control<QTreeWidget>(id);
    if (!list) return;
    // Kept for setRows, which needs the table widths each time it fits the columns to new rows.
    columns_[id] = columns;
    list->clear();
    rkSetUpColumns(list, columns);
}

void rkQtDialogView::setRows(int id, const std::vector<rkListRow>& rows)
{
    auto* list = control<QTreeWidget>(id);
    if (!list) return;
    list->clear();
    for (const rkListRow& row : rows) {
        // Constructing the item with the list as its parent appends it and makes the list its
        // owner.
        auto* item = new QTreeWidgetItem(list);
        for (std::size_t column = 0; column < row.size(); ++column) {
            item->setText(static_cast<int>(column), QString::fromStdString(row[column].text));
            item->setToolTip(static_cast<int>(column), QString::fromStdString(row[column].toolTip));
        }
    }
    // If setColumns was never called for this id, the value is empty and no column is resized.
    rkFitColumns(list, columns_.value(id));
}

void rkQtDialogView::selectRow(int id, int row)
{
    auto* list = control<QTreeWidget>(id);
    // A row out of range gives a null item, and nothing is selected.
    if (QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr) item->setSelected(true);
}

int rkQtDialogView::selectedRow(int id) const
{
    const auto* list = control<QTreeWidget>(id);
    // Searches from the top, so with several rows selected the topmost one is returned.
    for (int row = 0; list && row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->isSelected()) return row;
    return -1;
}

rkAnswer rkQtDialogView::ask(const rkQuestion& question)
{
    const int answer =
        rkMessageBox(this, QString::fromStdString(question.text), QString::fromStdString(question.caption),
                     question.buttons == rkQuestionButtons::yesNo ? rkMessageButtons::yesNo : rkMessageButtons::ok,
                     question.icon == rkQuestionIcon::warning ? rkMessageIcon::warning : rkMessageIcon::none);
    if (answer == rkAnswerYes) return rkAnswer::yes;
    if (answer == rkAnswerNo) return rkAnswer::no;
    return rkAnswer::ok;
}

std::string rkQtDialogView::chooseSaveFile(const rkSaveFileQuestion& question)
{
    // "Report page (*.html *.htm)"
    QStringList patterns;
    for (const std::string& suffix : question.suffixes)
        patterns << QStringLiteral("*.") + QString::fromStdString(suffix);
    const QString filter = QString::fromStdString(question.kindName) + QStringLiteral(" (") +
                           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    const QString suggested = QDir::home().filePath(QString::fromStdString(question.suggestedName));
    const QString path = rkSaveFileName(this, QString::fromStdString(question.caption), suggested, filter);
    // encodeName gives the path in the bytes used for file names on this system. A cancelled
    // dialog gives an empty string.
    return path.isEmpty() ? std::string() : QFile::encodeName(path).toStdString();
}

void rkQtDialogView::startTimer(int id, int milliseconds)
{
    startDialogTimer(id, milliseconds);
}

void rkQtDialogView::killTimer(int id)
{
    stopDialogTimer(id);
}

void rkQtDialogView::close(rkDialogResult result)
{
    // Goes straight to done(), past accept() and reject(), which would send the logic another
    // command; finished then leads to onEnded.
    done(result == rkDialogResult::ok ? QDialog::Accepted : QDialog::Rejected);
}
