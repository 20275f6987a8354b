/*
 * Shows a message box and turns the pressed button into an rkMessageAnswer number, unless a
 * replacement function is set, which then gives the answer itself.
 */
#include "ui/rkMessageBox.h"

#include <QMessageBox>

namespace {

// The one place the replacement is kept, built on first use; while it is empty the real box is
// shown.
rkMessageBoxFunction& replacement()
{
    static rkMessageBoxFunction function;
    return function;
}

int showQtMessageBox(QWidget* parent, const QString& text, const QString& caption, rkMessageButtons buttons,
                     rkMessageIcon icon)
{
    QMessageBox box(icon == rkMessageIcon::warning ? QMessageBox::Warning : QMessageBox::NoIcon, caption, text,
                    buttons == rkMessageButtons::yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) return rkAnswerYes;
    if (answer == QMessageBox::No) return rkAnswerNo;
    // Anything other than Yes or No ends here: a yes/no question falls back to No, so that it
    // never passes for consent, and a plain box has just the one answer.
    return buttons == rkMessageButtons::yesNo ? rkAnswerNo : rkAnswerOk;
}

}  // namespace

int rkMessageBox(QWidget* parent, const QString& text, const QString& caption, rkMessageButtons buttons,
                 rkMessageIcon icon)
{
    if (replacement()) return replacement()(parent, text, caption, buttons, icon);
    return showQtMessageBox(parent, text, caption, buttons, icon);
}

void rkSetMessageBoxFunction(rkMessageBoxFunction function)
{
    replacement() = std::move(function);
}
