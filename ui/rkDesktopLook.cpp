#include "ui/rkDesktopLook.h"

#include <QApplication>
#include <QFontDatabase>

#include "ui/rkApplicationIcon.h"

void rkApplyDesktopLook()
{
    // DejaVu Sans 9 pt gives the dialog units (7 by 14 pixels) the layouts were checked with;
    // without it the desktop's own font is measured instead.
    const QString family = QStringLiteral("DejaVu Sans");
    if (QFontDatabase::families().contains(family)) QApplication::setFont(QFont(family, 9));
    QApplication::setWindowIcon(rkApplicationIcon());
}
