#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// A report file that arrives whole or not at all. A regular file (or a new one) is replaced
// through a new temporary file beside it, made exclusively, that is written, synced, checked and
// renamed over it, so that a reader never sees half a report and a failed write keeps the old
// one. A link at the target is replaced like a file, never followed: a link another user left
// there cannot turn the report into a write over the file it points to. Anything else that can be
// opened for writing (a FIFO, a character device, a terminal) is written in place and never
// replaced.
namespace rkPlatformWholeFile {

// How far one write has come, shared by the thread that writes and one that watches it (a write
// on a drive that stops answering is given up by its watcher, never waited for without end).
class Progress {
public:
    // Grows with each step that reached the drive: the file made, each piece written, the sync,
    // the rename.
    std::uint64_t steps() const { return steps_.load(); }
    // Said by the watcher: the write puts nothing in place and removes what it made once its
    // call returns. The named temporary file it has made so far, for the watcher to remove
    // (empty: none, or the rename has begun and ends as it ends).
    std::string giveUp();
    // Removes what giveUp() named; waits on the drive, so the caller bounds it.
    static void remove(const std::string& temporary);

    // The writer's side.
    void step() { ++steps_; }
    bool givenUp() const;
    // A temporary file now named `path` (empty: none); false, having removed it, when the write
    // was given up.
    bool noteTemporary(const std::string& path);
    // False when the write was given up; after true, giveUp() no longer can.
    bool beginRename();

private:
    enum class State { writing, renaming, givenUp };
    std::atomic<std::uint64_t> steps_{0};
    mutable std::mutex mutex_;
    State state_ = State::writing;
    std::string temporary_;
};

// Why the target cannot take a file, in a few words (a folder it names in full); empty when it
// can. Asked before a test, so that a report that cannot be written is refused before any drive
// is touched. Where the system can, a file without a name is made in the target's folder and
// closed again, which leaves nothing behind: a drive that takes no changes (a frozen file system)
// holds this call as it would hold the report, so the caller bounds it.
std::string refusal(const std::string& target);
// False, with the reason in `error`, when the text did not arrive whole. `progress`, when given,
// is told each step and can give the write up.
bool write(const std::string& target, const std::string& text, std::string& error, Progress* progress = nullptr);

}  // namespace rkPlatformWholeFile
