/*
 * Looks programs up by name, runs them by full path through rkTestProcess and reads mounts from
 * the kernel's own table.
 */
#include "support/rkTestTool.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/rkTestProcess.h"

std::string findSystemTool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    // The fixed folders come last, so a program found through PATH wins over them.
    folders += ":/usr/local/sbin:/usr/sbin:/sbin:/usr/bin:/bin";
    std::istringstream list(folders);
    for (std::string folder; std::getline(list, folder, ':');) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

int runSystemTool(const std::vector<std::string>& arguments, std::string* output)
{
    std::vector<std::string> command = arguments;
    // Reads arguments[0], so the list must not be empty; the rest is passed on unchanged.
    command[0] = findSystemTool(arguments[0]);
    if (command[0].empty()) return -1;
    rkTestProcess process(command);
    const int code = process.wait();
    if (output != nullptr) *output = process.out() + process.err();
    return code;
}

std::string mountedTypeAt(const std::string& folder)
{
    // "36 35 98:0 / /mnt/a rw,noatime - ext4 /dev/loop0 rw": the mount point is the fifth field,
    // the type the first after the lone "-". The last mount on a folder is the one seen there.
    std::ifstream table("/proc/self/mountinfo");
    std::string type;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, field;
        fields >> id >> parent >> device >> root >> mountPoint;
        if (mountPoint != folder) continue;
        // Optional fields such as "shared:1" may stand before the "-" in any number, so the type
        // has no fixed position.
        while (fields >> field && field != "-") {
        }
        // The loop goes on after a match, so a later mount on the folder overwrites the type.
        fields >> type;
    }
    return type;
}
