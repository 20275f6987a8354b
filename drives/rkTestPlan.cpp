/*
 * Keeps the drive slots in one heap array that grows by reallocation. addDrive asks findFreeSlot
 * for a place, enlarges the array through resizeConfigs if none is left, and lets the caller's
 * fill write the slot. The lookups and configuredDrives scan only the slots below configCount_.
 * Growing moves the slots, so pointers and spans into the array end with it.
 */
#include "drives/rkTestPlan.h"

#include "drives/rkStorageSpace.h"
#include "platform/rkPlatformPath.h"

rkTestPlan::rkTestPlan(Notice limitNotice) : limitNotice_(std::move(limitNotice))
{
    resizeConfigs(kGrowth);
}

bool rkTestPlan::resizeConfigs(std::uint32_t n)
{
    if (n >= kSizeLimit) {
        if (limitNotice_) limitNotice_(kLimitText, "Validation");
        return false;
    }
    auto grown = std::make_unique<rkDriveConfig[]>(n);
    for (std::uint32_t i = 0; i < configCount_; ++i) grown[i] = configs_[i];
    configs_ = std::move(grown);
    configCapacity_ = n;
    return true;
}

rkTestPlan::Added rkTestPlan::addDrive(const Fill& fill)
{
    std::uint32_t slot = findFreeSlot();
    // With 8 of 8 slots taken findFreeSlot returns 8, so the plan grows to 16 and slot 8 is used.
    // At 992 the next size would be 1000, which resizeConfigs refuses.
    if (slot >= configCapacity_) {
        if (!resizeConfigs(configCapacity_ + kGrowth)) return Added::full;
        slot = findFreeSlot();
    }
    configs_[slot].reset();
    if (!fill(configs_[slot])) return Added::cancelled;
    // A reused slot below the count is already counted.
    if (slot == configCount_) ++configCount_;
    return Added::drive;
}

std::uint32_t rkTestPlan::findFreeSlot() const
{
    for (std::uint32_t i = 0; i < configCount_; ++i)
        if (!configs_[i].isConfigured()) return i;
    return configCount_;
}

std::optional<std::uint32_t> rkTestPlan::findSlotByDrive(const std::string& text) const
{
    for (std::uint32_t i = 0; i < configCount_; ++i)
        if (rkPlatformPath::sameRoot(text, configs_[i].driveNameText())) return i;
    return std::nullopt;
}

void rkTestPlan::removeSlot(std::uint32_t index)
{
    if (index >= configCapacity_) return;
    // With three drives, removing slot 1 keeps the count at 3; removing slot 2 next drops it to 1.
    configs_[index].markFree();
    while (configCount_ > 0 && !configs_[configCount_ - 1].isConfigured()) --configCount_;
}

bool rkTestPlan::driveConfigExists(const std::string& name) const
{
    for (std::uint32_t i = 0; i < configCount_; ++i)
        if (rkPlatformPath::sameRoot(configs_[i].driveNameText(), name)) return true;
    return false;
}

rkNestedDrives rkTestPlan::configuredDrives(const rkDriveConfig* except) const
{
    std::vector<std::string> roots;
    for (std::uint32_t i = 0; i < configCount_; ++i) {
        const rkDriveConfig& config = configs_[i];
        if (&config != except && config.isConfigured()) roots.push_back(config.driveNameText());
    }
    return rkNestedDrives(roots);
}
