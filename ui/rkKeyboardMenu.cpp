#include "ui/rkKeyboardMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QShortcut>
#include <QWidget>

#include "dialogs/rkKeyboardMenu.h"

namespace {

void requestMenu(QWidget* dialog)
{
    // Asked of the control with the focus, as the window system asks: a control with a menu of
    // its own (an edit) shows that one, every other passes the request on to the dialog.
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    const QRect focused(target->mapTo(dialog, QPoint(0, 0)), target->size());
    const rkMenuPoint at = rkKeyboardMenuPoint({focused.x(), focused.y(), focused.width(), focused.height()},
                                               {0, 0, dialog->width(), dialog->height()});
    const QPoint inDialog(at.x, at.y);
    QContextMenuEvent request(QContextMenuEvent::Keyboard, target->mapFrom(dialog, inDialog),
                              dialog->mapToGlobal(inDialog));
    QApplication::sendEvent(target, &request);
}

}  // namespace

void rkAddKeyboardMenu(QWidget* dialog)
{
    for (const QKeySequence& key : {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* shortcut = new QShortcut(key, dialog);
        QObject::connect(shortcut, &QShortcut::activated, dialog, [dialog] { requestMenu(dialog); });
    }
}
