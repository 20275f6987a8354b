/*
 * Widens a column to fit its contents, up to an optional cap.
 */
#include <algorithm>

#include "dialogs/rkDialogView.h"

int rkListColumn::fittedWidth(int contentsWidth) const
{
    const int fitted = std::max(width, contentsWidth);
    // The cap never shrinks a column below its own width: width 70 with maxWidth 50 gives 70.
    return maxWidth > 0 ? std::min(fitted, std::max(width, maxWidth)) : fitted;
}
