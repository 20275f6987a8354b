/*
 * Exercises a plan of drive slots through adding, removing, reusing and growing. An addition hands
 * a slot to a callback, which fills it and returns true, or returns false to cancel. A removal
 * frees the slot without moving the others, so the slot count reaches to the last configured slot
 * and may take in free ones. The capacity grows in steps up to a limit, beyond which an addition
 * is refused with a notice.
 */
#include "drives/rkTestPlan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/rkTestFolder.h"

namespace {

// Records each notice as text and caption. The sink holds a pointer to this object, so it must
// stay in place and outlive the plan that calls it.
struct Notices {
    std::vector<std::pair<std::string, std::string>> shown;
    rkTestPlan::Notice sink()
    {
        return [this](const std::string& text, const std::string& caption) { shown.emplace_back(text, caption); };
    }
};

// Adds a drive the way the main window and the command line do.
std::uint32_t add(rkTestPlan& plan, const std::string& drive)
{
    // Starts one past the present slots, so a callback that never runs is not taken for a use of
    // slot 0.
    std::uint32_t slot = plan.configCapacity();
    EXPECT_EQ(plan.addDrive([&](rkDriveConfig& config) {
        EXPECT_EQ(config.driveNameText(), "") << "the slot is reset before it is filled";
        slot = static_cast<std::uint32_t>(&config - plan.configs());
        config.applySettings(drive, 2, 256, false);
        return true;
    }),
              rkTestPlan::Added::drive);
    return slot;
}

// An unknown drive fails the test and returns before the empty slot is dereferenced; the calling
// test goes on.
void remove(rkTestPlan& plan, const std::string& drive)
{
    const auto slot = plan.findSlotByDrive(drive);
    ASSERT_TRUE(slot.has_value()) << drive;
    plan.removeSlot(*slot);
}

}  // namespace

TEST(rkTestPlan, ARemovedFirstDriveLeavesAFreeSlotThatIsReused)
{
    rkTestPlan plan;
    add(plan, "/c/");
    add(plan, "/d/");
    remove(plan, "/c/");
    // Slot 1 is still configured, so the count stays 2 although only one drive is left.
    EXPECT_EQ(plan.configCount(), 2u);
    EXPECT_EQ(add(plan, "/e/"), 0u);
    EXPECT_EQ(plan.configCount(), 2u);
}

TEST(rkTestPlan, AFreeSlotKeepsItsNameUntilReused)
{
    rkTestPlan plan;
    add(plan, "/c/");
    add(plan, "/d/");
    add(plan, "/e/");
    remove(plan, "/c/");
    remove(plan, "/d/");
    EXPECT_EQ(plan.configCount(), 3u);
    // The addition resets the slot before its dialog opens; the user then cancels.
    bool asked = false;
    EXPECT_EQ(plan.addDrive([&](rkDriveConfig& slot) {
        asked = true;
        // The lowest free slot is offered: 0, though 1 is free as well.
        EXPECT_EQ(&slot, &plan.configs()[0]);
        EXPECT_TRUE(plan.driveConfigExists("/d/")) << "free slot 1 still carries the name";
        EXPECT_FALSE(plan.driveConfigExists("/c/"));
        return false;
    }),
              rkTestPlan::Added::cancelled);
    EXPECT_TRUE(asked);
    EXPECT_EQ(plan.configCount(), 3u);
    EXPECT_FALSE(plan.configs()[0].isConfigured());
    EXPECT_EQ(add(plan, "/f/"), 0u) << "a cancelled addition leaves its slot free";
}

TEST(rkTestPlan, RemovingTheLastRowDropsEveryTrailingFreeSlot)
{
    rkTestPlan plan;
    add(plan, "/c/");
    add(plan, "/d/");
    add(plan, "/e/");
    remove(plan, "/d/");
    remove(plan, "/e/");
    // Freeing slot 1 alone left the count at 3; freeing slot 2 then drops both, down to 1.
    EXPECT_EQ(plan.configCount(), 1u);
    remove(plan, "/c/");
    EXPECT_EQ(plan.configCount(), 0u);
    EXPECT_FALSE(plan.findSlotByDrive("/c/").has_value());
}

TEST(rkTestPlan, GrowingKeepsSlotsInPlaceWithStreamsOfTheirOwn)
{
    rkTestPlan plan;
    for (int i = 0; i < 8; ++i) add(plan, "/d" + std::to_string(i) + "/");
    ASSERT_EQ(plan.configCapacity(), 8u);
    // Kept only to compare addresses: growing gives slot 5 another stream object, so a stream
    // pointer held across an addition can go stale.
    const rkCameraStream* before = plan.configs()[5].writer(0);
    EXPECT_EQ(add(plan, "/d8/"), 8u);
    EXPECT_EQ(plan.configCapacity(), 16u);
    EXPECT_EQ(plan.configCount(), 9u);
    EXPECT_EQ(plan.configs()[5].driveNameText(), "/d5/");
    EXPECT_NE(plan.configs()[5].writer(0), before);
    EXPECT_EQ(plan.configs()[5].writer(0)->bitrateKbps(), 256u);
}

TEST(rkTestPlan, AdditionsGrowThePlanUpToItsLimitThenShowItAndChangeNothing)
{
    Notices notices;
    rkTestPlan plan(notices.sink());
    ASSERT_EQ(rkTestPlan::kMaxDrives, 992u);
    EXPECT_EQ(plan.configCapacity(), rkTestPlan::kGrowth) << "a new plan holds one step of free slots";
    // With steps of 8, 992 is 124 steps, so the last growth lands exactly on the limit.
    for (std::uint32_t i = 0; i < rkTestPlan::kMaxDrives; ++i) add(plan, "/d" + std::to_string(i) + "/");
    EXPECT_EQ(plan.configCount(), rkTestPlan::kMaxDrives);
    EXPECT_EQ(plan.configCapacity(), rkTestPlan::kMaxDrives);
    EXPECT_TRUE(notices.shown.empty());

    bool asked = false;
    // The callback would return true and end as an added drive, but the full plan refuses before
    // asking.
    EXPECT_EQ(plan.addDrive([&](rkDriveConfig&) { return asked = true; }), rkTestPlan::Added::full);
    EXPECT_FALSE(asked) << "no slot is offered beyond the limit";
    EXPECT_EQ(plan.configCount(), rkTestPlan::kMaxDrives);
    EXPECT_EQ(plan.configCapacity(), rkTestPlan::kMaxDrives);
    EXPECT_EQ(plan.configs()[rkTestPlan::kMaxDrives - 1].driveNameText(), "/d991/");
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].first, "Maximum number of configs already set. Unable to add new config");
    EXPECT_EQ(notices.shown[0].second, "Validation");
}

TEST(rkTestPlan, ARootNestedWithAConfiguredDriveIsFoundEitherWay)
{
    rkTestFolder outer, other;
    const std::string inner = outer.root() + "KorvelRecordingTest/sub/";
    std::filesystem::create_directories(inner);
    rkTestPlan plan;
    const std::uint32_t slot = add(plan, outer.root());
    EXPECT_TRUE(plan.configuredDrives().nestsWith(inner));
    EXPECT_FALSE(plan.configuredDrives().nestsWith(other.root()));
    // Leaving the edited slot out, by its address, lets a drive take a root nested with its own
    // present one.
    EXPECT_FALSE(plan.configuredDrives(&plan.configs()[slot]).nestsWith(inner)) << "the drive being edited counts not";

    remove(plan, outer.root());
    EXPECT_FALSE(plan.configuredDrives().nestsWith(inner)) << "a removed drive counts not";
    add(plan, inner);
    EXPECT_TRUE(plan.configuredDrives().nestsWith(outer.root())) << "nor may the outer one join the inner";
}
