#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every file dialog of the program goes through here, so that tests can answer them.
using rkSaveFileFunction =
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)>;

// The file the user chose to save to, starting from the suggested path; empty when cancelled.
// A name given without a suffix gets the filter's first one; replacing a file is confirmed first.
QString rkSaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);
// Replaces the real QFileDialog; an empty function brings it back.
void rkSetSaveFileFunction(rkSaveFileFunction function);
