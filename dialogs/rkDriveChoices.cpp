/*
 * Collects the platform's drive roots through an optional filter and maps a list selection back to
 * one of the offered strings, with a shared notice for an empty list.
 */
#include "dialogs/rkDriveChoices.h"

#include "platform/rkPlatformDrives.h"

std::vector<std::string> rkOfferedDriveRoots(const std::function<bool(const std::string& root)>& offered)
{
    std::vector<std::string> roots;
    for (const auto& drive : rkPlatformDrives::driveRoots())
        if (!offered || offered(drive.root)) roots.push_back(drive.root);
    return roots;
}

std::optional<std::string> rkChosenItem(const std::vector<std::string>& items, int selection)
{
    if (items.empty()) return std::nullopt;
    const auto index = static_cast<std::size_t>(selection);
    // A selection of -1 or one past the end falls back to the first item.
    return selection < 0 || index >= items.size() ? items.front() : items[index];
}

rkQuestion rkNoDriveNotice()
{
    return {"No fixed or network drive is available. Connect or mount a drive and try again", "Error"};
}
