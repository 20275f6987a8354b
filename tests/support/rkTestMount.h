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

// A file or folder bind-mounted onto another, undone when the object goes. Needs root; declare it
// after the folders it joins so that it is undone before they are removed.
class rkTestBindMount {
public:
    rkTestBindMount(const std::string& source, const std::string& target);
    ~rkTestBindMount();
    rkTestBindMount(const rkTestBindMount&) = delete;
    rkTestBindMount& operator=(const rkTestBindMount&) = delete;

    bool available() const { return mounted_; }

private:
    std::string target_;
    bool mounted_ = false;
};

// An overlay file system mounted on a fresh folder, as every container's root is one. Its lower
// layer lies on one tmpfs and its upper layer on another: with layers on two file systems the
// kernel gives files the device number of the layer holding them, not the overlay's own that its
// folders show. Needs root and overlay support; available() tells whether it could be mounted.
class rkTestOverlayMount {
public:
    rkTestOverlayMount();
    ~rkTestOverlayMount();
    rkTestOverlayMount(const rkTestOverlayMount&) = delete;
    rkTestOverlayMount& operator=(const rkTestOverlayMount&) = delete;

    bool available() const { return mounted_; }
    std::string root() const { return folder_.root(); }
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    rkTestMount lower_{"size=4m"};
    // Room for a validation's reserve; tmpfs takes memory only for what is written.
    rkTestMount upper_{"size=4g"};
    rkTestFolder folder_;
    bool mounted_ = false;
};
