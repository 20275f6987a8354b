#pragma once

#include <string>

// Stateless file-system operations shared by the workers and the streams; safe on any thread.
class rkUtilsFileSystem {
public:
    // True if a file or folder of that name exists; one trailing separator is ignored.
    static bool pathExists(const std::string& path);
};
