/*
 * Takes the middle of the focused rectangle and clamps each axis to the client area.
 */
#include "dialogs/rkKeyboardMenu.h"

#include <algorithm>

rkMenuPoint rkKeyboardMenuPoint(const rkMenuRect& focused, const rkMenuRect& client)
{
    const auto inside = [](int value, int from, int length) {
        // The max keeps the upper bound from dropping below the lower one, which std::clamp
        // forbids: from 10, length 0 allows only 10.
        return std::clamp(value, from, from + std::max(0, length - 1));
    };
    return {inside(focused.x + focused.width / 2, client.x, client.width),
            inside(focused.y + focused.height / 2, client.y, client.height)};
}
