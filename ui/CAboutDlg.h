#pragma once

#include <QString>

#include "ui/rkDialogTemplate.h"

// "About": the program's name, its version and who makes it.
class CAboutDlg : public rkTemplateDialog {
public:
    static constexpr int kIdVersion = 1004;
    static constexpr int kIdAttribution = 1005;

    explicit CAboutDlg(QWidget* parent = nullptr);

    // The version this build carries, as four dot-separated numbers.
    static QString versionText();
};
