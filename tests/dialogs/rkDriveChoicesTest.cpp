/*
 * Checks how a choice list is filled with the drive roots on offer and how the chosen root is read
 * back. Each test lists its drives through rkListedDrives, which must stay alive meanwhile because
 * its destructor empties the catalogue.
 */
#include "dialogs/rkDriveChoices.h"

#include <gtest/gtest.h>

#include "dialogs/rkChoiceList.h"
#include "rkListedDrives.h"
#include "rkRecordingView.h"

namespace {

constexpr int kList = 1003;

}  // namespace

TEST(rkDriveChoices, OffersEveryCatalogueRootInOrderWithTheFirstSelected)
{
    const rkListedDrives drives(3);
    rkRecordingView view;
    // Old items show that fill() replaces the list instead of appending to it.
    view.setItems(kList, {"left over from before"});
    rkChoiceList list(kList);
    list.fill(view, rkOfferedDriveRoots());
    EXPECT_EQ(view.items[kList], drives.roots());
    EXPECT_EQ(view.selection(kList), 0);
    // The filter keeps the roots for which it returns true, so the middle one of three drops out.
    EXPECT_EQ(rkOfferedDriveRoots([&](const std::string& root) { return root != drives.root(1); }),
              (std::vector<std::string>{drives.root(0), drives.root(2)}));
}

TEST(rkDriveChoices, TheChoiceFallsBackToTheFirstItem)
{
    const rkListedDrives drives(2);
    rkRecordingView view;
    rkChoiceList list(kList);
    list.fill(view, rkOfferedDriveRoots());
    const struct Case {
        int selection;
        std::size_t chosen;
    } cases[] = {{1, 1}, {0, 0}, {-1, 0}, {2, 0}};
    // With two drives, -1 and 2 both lie outside the list and give item 0.
    for (const Case& c : cases) {
        view.select(kList, c.selection);
        EXPECT_EQ(list.chosen(view), drives.root(c.chosen)) << c.selection;
    }
}

TEST(rkDriveChoices, NoDriveGivesNoChoice)
{
    const rkListedDrives drives(0);
    rkRecordingView view;
    view.setItems(kList, {"stale"});
    rkChoiceList list(kList);
    list.fill(view, rkOfferedDriveRoots());
    EXPECT_TRUE(view.items[kList].empty());
    EXPECT_EQ(list.chosen(view), std::nullopt);
    // Index 0 is no valid choice either when there are no items.
    EXPECT_EQ(rkChosenItem({}, 0), std::nullopt);
}
