/*
 * Moves a number between an edit and a variable; check() judges the text and returns an empty
 * prompt when it is acceptable.
 */
#include "ui/rkDataExchange.h"

#include <QLineEdit>

#include "ui/rkMessageBox.h"

namespace rkDataExchange {

void put(QLineEdit* edit, std::uint32_t value)
{
    edit->setText(QString::number(value));
}

bool get(QLineEdit* edit, std::uint32_t& value, std::uint32_t low, std::uint32_t high, QWidget* owner)
{
    const std::string prompt = check(edit->text().toStdString(), value, low, high);
    if (prompt.empty()) return true;
    rkMessageBox(owner, QString::fromStdString(prompt), QString::fromUtf8(kPromptCaption), rkMessageButtons::ok,
                 rkMessageIcon::warning);
    // Done after the box has closed, with the text selected so that typing replaces the rejected
    // entry.
    edit->setFocus();
    edit->selectAll();
    return false;
}

}  // namespace rkDataExchange
