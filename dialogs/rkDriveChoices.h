#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/rkDialogView.h"

// Drop-down lists that offer the roots of the drives a test may use.

// The roots of the fixed and network drives, those `offered` accepts when given.
std::vector<std::string> rkOfferedDriveRoots(const std::function<bool(const std::string& root)>& offered = {});
// The selected item, or item 0 when nothing is selected; none for an empty list: a machine without
// any fixed or network drive leaves the command that asked without a drive to work on.
std::optional<std::string> rkChosenItem(const std::vector<std::string>& items, int selection);
// The one message a command shows when a drive list offers nothing.
rkQuestion rkNoDriveNotice();
