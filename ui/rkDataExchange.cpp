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
    // Like scanf's "%u": leading blanks, then digits; what follows them is not looked at.
    const QString text = edit->text().trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128) ++digits;
    bool parsed = digits > 0;
    const qulonglong number = parsed ? text.left(digits).toULongLong(&parsed) : 0;
    QString prompt;
    if (!parsed || number > 0xFFFFFFFFull) {
        prompt = QStringLiteral("Enter a positive integer.");
    } else {
        value = static_cast<std::uint32_t>(number);
        if (number < low || number > high)
            prompt = QStringLiteral("Enter an integer between %1 and %2.").arg(low).arg(high);
    }
    if (prompt.isEmpty()) return true;
    rkMessageBox(owner, prompt, QString::fromUtf8(kPromptCaption), rkMessageButtons::ok, rkMessageIcon::warning);
    edit->setFocus();
    edit->selectAll();
    return false;
}

}  // namespace rkDataExchange
