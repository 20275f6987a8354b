#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "drives/rkDriveConfig.h"
#include "drives/rkTestPlan.h"
#include "platform/rkPlatformDrives.h"
#include "support/rkTestFolder.h"

// Roots the drive lists offer, for as long as it lives: temporary folders standing as the
// machine's fixed drives, in root order, or roots given as they are, whether or not they exist.
class rkListedDrives {
public:
    explicit rkListedDrives(int folderCount)
    {
        for (int i = 0; i < folderCount; ++i) folders_.push_back(std::make_unique<rkTestFolder>());
        std::vector<std::string> roots;
        for (const auto& folder : folders_) roots.push_back(folder->root());
        std::sort(roots.begin(), roots.end());
        list(roots);
    }
    explicit rkListedDrives(const std::vector<std::string>& roots) { list(roots); }
    ~rkListedDrives() { rkPlatformDrives::setCatalogue({}); }
    rkListedDrives(const rkListedDrives&) = delete;
    rkListedDrives& operator=(const rkListedDrives&) = delete;

    const std::string& root(std::size_t index) const { return roots_.at(index); }
    const std::vector<std::string>& roots() const { return roots_; }

private:
    void list(const std::vector<std::string>& roots)
    {
        roots_ = roots;
        std::vector<rkPlatformDrives::DriveRoot> listed;
        for (const auto& root : roots) listed.push_back({root, rkPlatformDrives::DriveType::fixed});
        rkPlatformDrives::setCatalogue([listed] { return listed; });
    }

    std::vector<std::unique_ptr<rkTestFolder>> folders_;
    std::vector<std::string> roots_;
};

inline rkDriveConfig rkPlanSlot(const std::string& root, std::uint32_t cameras, std::uint32_t kbps,
                                bool ignored = false)
{
    rkDriveConfig config;
    config.applySettings(root, cameras, kbps, ignored);
    return config;
}

// Stores a drive in the plan's first free slot, as an accepted "Add Drive" does; the slot's index.
inline std::uint32_t rkAddToPlan(rkTestPlan& plan, const rkDriveConfig& config)
{
    std::uint32_t index = plan.configCapacity();
    plan.addDrive([&](rkDriveConfig& slot) {
        slot = config;
        index = static_cast<std::uint32_t>(&slot - plan.configs());
        return true;
    });
    return index;
}
