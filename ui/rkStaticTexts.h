#pragma once

#include <span>
#include <string>

class rkTemplateDialog;

// Writes a dialog's text fields into the static controls bound to them, all at once, the way the
// dialogs hand their string fields to their controls after each change.
void rkTransferTexts(const rkTemplateDialog& dialog, std::span<const int> controlIds, std::span<const std::string> texts);
