/*
 * Checks where a menu opened from the keyboard appears: in the middle of the focused rectangle,
 * kept inside the client area.
 */
#include "dialogs/rkKeyboardMenu.h"

#include <gtest/gtest.h>

TEST(rkKeyboardMenu, TheMenuOpensAtTheFocusedControlInsideTheWindow)
{
    const rkMenuRect client{0, 0, 800, 300};
    struct Case {
        rkMenuRect focused;
        int x;
        int y;
        const char* why;
    };
    // Rectangles are x, y, width, height: 20 + 100 / 2 gives 70. The third row's middle, 900 and
    // 350, is pulled back to 799 and 299.
    const Case cases[] = {
        {{20, 40, 100, 20}, 70, 50, "the middle of a button"},
        {client, 400, 150, "no control has the focus: the middle of the window"},
        {{700, 250, 400, 200}, 799, 299, "a control reaching beyond the window keeps the menu inside"},
        {{-300, -50, 200, 60}, 0, 0, "scrolled out above and left"},
    };
    for (const Case& c : cases) {
        const rkMenuPoint at = rkKeyboardMenuPoint(c.focused, client);
        EXPECT_EQ(at.x, c.x) << c.why;
        EXPECT_EQ(at.y, c.y) << c.why;
    }
}
