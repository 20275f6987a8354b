/*
 * Asks for a file to save to, through a replacement function while one is set and through
 * QFileDialog otherwise.
 */
#include "ui/rkFileDialog.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

// Holds the replacement in a function-local static, built on first use, and returns a reference so
// that the setter can assign to it; empty means the real dialog.
rkSaveFileFunction& replacement()
{
    static rkSaveFileFunction function;
    return function;
}

QString askQtFileDialog(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)
{
    QFileDialog dialog(parent, caption, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // "Report (*.html *.htm)": a name typed without a suffix gets .html.
    const QRegularExpressionMatch suffix = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    // Only the first pattern in the filter counts. A filter such as "All files (*)" has no match,
    // and the name then stays as typed.
    if (suffix.hasMatch()) dialog.setDefaultSuffix(suffix.captured(1));
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QString rkSaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)
{
    if (replacement()) return replacement()(parent, caption, suggested, filter);
    return askQtFileDialog(parent, caption, suggested, filter);
}

void rkSetSaveFileFunction(rkSaveFileFunction function)
{
    replacement() = std::move(function);
}
