#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here, so that tests can answer them.
enum class rkMessageButtons { ok, yesNo };
enum class rkMessageIcon { none, warning };
enum rkMessageAnswer { rkAnswerOk = 1, rkAnswerYes = 6, rkAnswerNo = 7 };

using rkMessageBoxFunction =
    std::function<int(QWidget* parent, const QString& text, const QString& caption, rkMessageButtons, rkMessageIcon)>;

int rkMessageBox(QWidget* parent, const QString& text, const QString& caption,
                 rkMessageButtons buttons = rkMessageButtons::ok, rkMessageIcon icon = rkMessageIcon::none);
// Replaces the real QMessageBox; an empty function brings it back.
void rkSetMessageBoxFunction(rkMessageBoxFunction function);
