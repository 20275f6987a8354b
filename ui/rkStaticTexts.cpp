/*
 * Sets label texts pairwise by index; the shorter span sets the count, and an id that yields no
 * QLabel is skipped.
 */
#include "ui/rkStaticTexts.h"

#include <QLabel>
#include <algorithm>

#include "ui/rkDialogTemplate.h"

void rkTransferTexts(const rkTemplateDialog& dialog, std::span<const int> controlIds, std::span<const std::string> texts)
{
    const std::size_t count = std::min(controlIds.size(), texts.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* label = dialog.control<QLabel>(controlIds[i])) label->setText(QString::fromStdString(texts[i]));
    }
}
