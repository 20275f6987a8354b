/*
 * Gives tests a private temporary folder and small helpers for files and waiting. The constructor
 * claims a new folder and keeps its name in path_; the destructor opens up the entries' rights and
 * removes the tree, so a mount on the folder has to be taken away before that.
 */
#include "support/rkTestFolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <random>
#include <thread>

#include "platform/rkPlatformPath.h"

namespace fs = std::filesystem;

rkTestFolder::rkTestFolder()
{
    // A name nobody has taken: create_directory fails where one exists, as mkdtemp does.
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The remainder keeps the number below 1000000000, so names end in 0 to 999999999.
        const fs::path candidate = fs::temp_directory_path() / ("korvel-test-" + std::to_string(random() % 1000000000));
        std::error_code error;
        // False without an error means the folder exists already; that and a real error both lead
        // to another name.
        if (fs::create_directory(candidate, error)) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

rkTestFolder::~rkTestFolder()
{
    std::error_code error;
    // Tests make entries read-only; give the owner the rights back before removing.
    for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Links are passed over because permissions follows them and would change a target that
        // may lie outside the folder.
        if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(path_, error);
}

std::string rkTestFolder::root() const
{
    return rkPlatformPath::asDriveRoot(path_.string());
}

std::vector<std::uint8_t> readWholeFile(const fs::path& path)
{
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeWholeFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::vector<std::string> filesBelow(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).generic_string());
    // The iterator's order is unspecified; sorting lets tests compare whole lists.
    std::sort(files.begin(), files.end());
    return files;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is asked before the clock, so it is called at least once, even with a time-out
    // of zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
