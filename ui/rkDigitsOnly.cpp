/*
 * Attaches a validator, owned by the edit, that refuses any other character.
 */
#include "ui/rkDigitsOnly.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

void rkMakeDigitsOnly(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}
