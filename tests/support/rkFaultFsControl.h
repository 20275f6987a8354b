#pragma once

#include <optional>
#include <string>
#include <string_view>

// What korvel_fault_fs and the tests that drive it agree on. The control is a pair of plain files
// in a folder outside the mount, so that a test can change the mode while every call into the
// mount hangs: the test writes a mode's name into the control file, the file system reads it
// within a few milliseconds and answers in the state file beside it with the mode it now applies
// and the calls it holds, how many and which ("hang 2 write flush").

enum class rkFaultFsMode {
    normal,  // a plain pass-through of the backing folder
    error,   // every call on the tree fails with EIO, as on a drive with dead sectors
    hang,    // every call waits until the mode changes, as on a drive that stopped answering
};

inline const char* faultFsModeName(rkFaultFsMode mode)
{
    switch (mode) {
        case rkFaultFsMode::error:
            return "error";
        case rkFaultFsMode::hang:
            return "hang";
        case rkFaultFsMode::normal:
            break;
    }
    return "normal";
}

inline std::optional<rkFaultFsMode> parseFaultFsMode(std::string_view text)
{
    // Whatever wrote the file may have ended it with a newline or padded it.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    for (const auto mode : {rkFaultFsMode::normal, rkFaultFsMode::error, rkFaultFsMode::hang})
        if (text == faultFsModeName(mode)) return mode;
    return std::nullopt;
}

inline std::string faultFsStatePath(const std::string& controlPath)
{
    return controlPath + ".state";
}
