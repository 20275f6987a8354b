#pragma once

#include <string>

#include "support/rkTestFolder.h"

// A small tmpfs mounted on a fresh folder, for real "disk full", "read-only" and "drive gone"
// conditions. Needs root; available() tells whether the mount could be made.
class rkTestMount {
public:
    explicit rkTestMount(const std::string& options, bool readOnly = false);
    ~rkTestMount();
    rkTestMount(const rkTestMount&) = delete;
    rkTestMount& operator=(const rkTestMount&) = delete;

    bool available() const { return mounted_; }
    std::string root() const { return folder_.root(); }
    // Detaches the file system from its folder, as when a drive is pulled during a test.
    void detach();

private:
    rkTestFolder folder_;
    bool mounted_ = false;
};
