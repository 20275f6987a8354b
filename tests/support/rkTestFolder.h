#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

// A fresh temporary folder that stands as a drive in tests; removed with everything in it.
class rkTestFolder {
public:
    rkTestFolder();
    ~rkTestFolder();
    rkTestFolder(const rkTestFolder&) = delete;
    rkTestFolder& operator=(const rkTestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as a drive root: with a trailing separator.
    std::string root() const;

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);
void writeWholeFile(const std::filesystem::path& path, const std::string& content);
// Every regular file below a folder, as paths relative to it with "/" between names, sorted.
std::vector<std::string> filesBelow(const std::filesystem::path& folder);

// Polls until the condition holds; false only after a generous time-out, so that a slow machine
// never fails a test that is not about speed.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(60));
