/*
 * Checks the program's version in the places that report it, then opens the About box through the
 * window menu as a user would. The second test finds the entry at the end of the system menu,
 * sends its command, and lets a script read and close the box while the command is still being
 * handled.
 */
#include <gtest/gtest.h>

#include <regex>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkLogicAbout.h"
#include "rkWin32TestSupport.h"
#include "win32/rkWin32Dialogs.h"
#include "win32/rkWin32MainWindow.h"
#include "win32/rkWin32Version.h"

// The version resource and the build's version come from one project version; they must agree.
TEST(rkWin32About, TheVersionResourceIsTheBuildsVersion)
{
    const std::string version = rkWin32FileVersion();
    // Without the pattern, the comparisons below would also pass if the version were empty in all
    // places; regex_match needs the whole string to be four dotted numbers.
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << version;
    EXPECT_EQ(version, rkLogicAbout::versionText());
    EXPECT_EQ(rkWin32AboutVersion(), version);
}

TEST(rkWin32About, TheWindowMenuHoldsTheAboutEntryThatOpensTheAboutBox)
{
    rkWin32Answers answers;
    rkWin32MainWindow window;
    const HWND main = window.create(nullptr, true);
    ASSERT_NE(main, nullptr);

    const HMENU menu = GetSystemMenu(main, FALSE);
    const int last = GetMenuItemCount(menu) - 1;
    // Guards the lookups below: the entry needs a separator at last - 1, and a failed count of -1
    // would make last -2.
    ASSERT_GT(last, 0);
    EXPECT_EQ(GetMenuItemID(menu, last), static_cast<UINT>(rkIds::resource::kAboutMenuCommand));
    EXPECT_EQ(GetMenuState(menu, static_cast<UINT>(last - 1), MF_BYPOSITION) & MF_SEPARATOR,
              static_cast<UINT>(MF_SEPARATOR));
    wchar_t entry[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(last), entry, static_cast<int>(std::size(entry)), MF_BYPOSITION);
    EXPECT_EQ(std::wstring(entry), L"&About...");

    std::string version;
    std::string attribution;
    rkWin32Script script;
    script.then("About", [&](HWND about) {
        version = rkWin32ItemText(about, rkIds::about::kVersion);
        attribution = rkWin32ItemText(about, rkIds::about::kAttribution);
        rkWin32Click(about, rkIds::kOk);
    });
    // SendMessageW returns after the window has handled the command, so the script that answers
    // the box must already be in place.
    SendMessageW(main, WM_SYSCOMMAND, rkIds::resource::kAboutMenuCommand, 0);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(version, "V" + rkWin32FileVersion());
    EXPECT_EQ(version, "V" + rkLogicAbout::versionText());
    EXPECT_EQ(attribution, std::string("Powered By: ") + rkLogicAbout::kMakerAddress);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_FALSE(window.result().has_value());
}
