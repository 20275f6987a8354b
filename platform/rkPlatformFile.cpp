#include "platform/rkPlatformFile.h"

#include "platform/rkPlatformFolder.h"

// The folder part of the path is opened as it is; the last entry is opened as every entry is.
bool rkPlatformFile::open(const std::string& path, Mode mode)
{
    rkPlatformFolder folder;
    std::string name;
    return folder.openParent(path, name) && open(folder, name, mode);
}
