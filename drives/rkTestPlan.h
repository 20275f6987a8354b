#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "drives/rkDriveConfig.h"
#include "drives/rkNestedDrives.h"

// The user's list of drive configurations: an array of slots, of which the first configCount are
// in use or free (a removed drive leaves a free slot that keeps its name until it is reused).
class rkTestPlan {
public:
    static constexpr std::uint32_t kGrowth = 8;
    static constexpr std::uint32_t kSizeLimit = 1000;
    // The plan grows kGrowth slots at a time and never to kSizeLimit: this many drives fit.
    static constexpr std::uint32_t kMaxDrives = (kSizeLimit - 1) / kGrowth * kGrowth;
    static constexpr const char* kLimitText = "Maximum number of configs already set. Unable to add new config";
    // Shown (kLimitText, "Validation") when the plan would have to grow to kSizeLimit slots or more.
    using Notice = std::function<void(const std::string& text, const std::string& caption)>;
    // Stores a drive into the slot it is given, already reset; false leaves the slot free (a
    // dialog that was cancelled).
    using Fill = std::function<bool(rkDriveConfig& slot)>;
    enum class Added { drive, cancelled, full };

    // A plan starts with kGrowth free slots.
    explicit rkTestPlan(Notice limitNotice = {});
    rkTestPlan(const rkTestPlan&) = delete;
    rkTestPlan& operator=(const rkTestPlan&) = delete;

    // The one way a drive joins the plan: the first free slot, reset, is filled and counted; when
    // every slot is taken the plan first grows by kGrowth, and at its limit (the notice shown)
    // nothing changes. A free slot keeps the name it had until it is reset here.
    Added addDrive(const Fill& fill);

    std::optional<std::uint32_t> findSlotByDrive(const std::string& text) const;
    // Marks the slot free and drops every free slot at the end.
    void removeSlot(std::uint32_t index);
    // Whether any slot below configCount, in use or free, carries this exact drive name.
    bool driveConfigExists(const std::string& name) const;
    // The configured drives other than `except`, resolved once, for asking whether a root lies
    // in the test-data folder of one of them or holds one in its own: a test of both would remove
    // the inner drive's files with the outer one's old data.
    rkNestedDrives configuredDrives(const rkDriveConfig* except = nullptr) const;

    // The slots, for a drive to be edited in place (the plan's own slot array).
    rkDriveConfig* configs() { return configs_.get(); }
    const rkDriveConfig* configs() const { return configs_.get(); }
    // The first configCount slots, free ones among them, as a test takes them (a test passes a
    // free slot over and starts the streams of the others).
    std::span<rkDriveConfig> drives() { return {configs_.get(), configCount_}; }
    std::span<const rkDriveConfig> drives() const { return {configs_.get(), configCount_}; }
    std::uint32_t configCapacity() const { return configCapacity_; }
    std::uint32_t configCount() const { return configCount_; }

private:
    // Makes the array n slots long, keeping the first configCount slots at their indices.
    bool resizeConfigs(std::uint32_t n);
    // The first free slot below configCount, else configCount itself.
    std::uint32_t findFreeSlot() const;

    Notice limitNotice_;
    std::unique_ptr<rkDriveConfig[]> configs_;
    std::uint32_t configCapacity_ = 0;
    std::uint32_t configCount_ = 0;
};
