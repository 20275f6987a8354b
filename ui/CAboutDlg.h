#pragma once

#include <QString>

#include "dialogs/rkControlIds.h"
#include "ui/rkQtDialogView.h"

// "About" in Qt: the view of rkLogicAbout.
class CAboutDlg : public rkQtDialogView {
public:
    static constexpr int kIdVersion = rkIds::about::kVersion;
    static constexpr int kIdAttribution = rkIds::about::kAttribution;

    explicit CAboutDlg(QWidget* parent = nullptr);

    // The version this build carries, as four dot-separated numbers.
    static QString versionText();
};
