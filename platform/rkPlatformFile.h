#pragma once

#include <cstddef>
#include <string>

// An unbuffered file, opened "not shared": the open holds an exclusive lock on its open file
// description, so a second open of the same file by this or another program fails while it is
// open. Failures of write, read and close throw std::system_error, and so does a short write.
class rkPlatformFile {
public:
    enum class Mode {
        createForWrite,  // created anew, or truncated once the lock is held
        openForRead,     // an existing file only
    };

    rkPlatformFile() = default;
    ~rkPlatformFile();
    rkPlatformFile(const rkPlatformFile&) = delete;
    rkPlatformFile& operator=(const rkPlatformFile&) = delete;

    // False when the file cannot be opened or locked; the object then stays closed.
    bool open(const std::string& path, Mode mode);
    void write(const void* data, std::size_t size);
    // Returns the bytes read, fewer than asked only at the end of the file.
    std::size_t read(void* data, std::size_t size);
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
