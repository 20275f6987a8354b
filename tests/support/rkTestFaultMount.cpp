#include "support/rkTestFaultMount.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/rkTestTool.h"

namespace fs = std::filesystem;

namespace {

// The state file's "<mode> <held calls> <operation of each held call>..."; false while the file
// system has not written it yet.
bool readState(const std::string& controlPath, std::string* mode, int* held,
               std::vector<std::string>* operations = nullptr)
{
    std::ifstream in(faultFsStatePath(controlPath));
    if (!(in >> *mode >> *held)) return false;
    std::string operation;
    while (operations != nullptr && in >> operation) operations->push_back(operation);
    return true;
}

// Waits at most the time-out for the child to end; true when it has (and is reaped).
bool reapWithin(pid_t process, int* status, std::chrono::milliseconds timeout)
{
    return waitUntil([process, status] { return ::waitpid(process, status, WNOHANG) == process; }, timeout);
}

}  // namespace

rkTestFaultMount::rkTestFaultMount(const std::string& subtype) : rkTestFaultMount(subtype, SlowPart{})
{}

rkTestFaultMount::rkTestFaultMount(const std::string& subtype, SlowPart slow)
{
#ifndef KORVEL_FAULT_FS_BINARY
    (void)subtype;
    (void)slow;
    reason_ = "korvel_fault_fs was not built (libfuse3 missing)";
    return;
#else
    if (::geteuid() != 0) {
        reason_ = "needs root to mount a FUSE file system";
        return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        reason_ = "needs /dev/fuse";
        return;
    }
    if (::access(KORVEL_FAULT_FS_BINARY, X_OK) != 0) {
        reason_ = std::string("cannot run ") + KORVEL_FAULT_FS_BINARY;
        return;
    }
    writeWholeFile(controlPath(), "normal\n");
    // The kernel's table names the folder with every link resolved. Resolved now: once mounted,
    // the folder's own name leads into the file system.
    mountPoint_ = fs::canonical(mount_.path()).string();

    // Everything the child needs is made before the fork: between fork and exec a child of a
    // threaded process may only make plain system calls.
    std::vector<std::string> arguments{KORVEL_FAULT_FS_BINARY, backing_.path().string(), mount_.path().string(),
                                       controlPath(), subtype};
    if (slow.bytesPerSecond > 0)
        arguments.push_back(std::to_string(slow.fromByte) + ":" + std::to_string(slow.bytesPerSecond));
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    process_ = ::fork();
    if (process_ < 0) {
        reason_ = "fork failed";
        return;
    }
    if (process_ == 0) {
        // Should the test process die without its destructors, the file system is told to stop
        // and unmounts itself. It keeps no handle of the test's: a pipe of another test's child
        // held open here would never reach its end.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    bool ended = false;
    mounted_ = waitUntil(
                   [&] {
                       if (::waitpid(process_, nullptr, WNOHANG) == process_) ended = true;
                       return ended || mountedTypeAt(mountPoint_).starts_with("fuse");
                   },
                   std::chrono::seconds(10)) &&
               !ended;
    if (ended) process_ = -1;
    // Mounted, and its control loop answering: the state file is its first word.
    std::string mode;
    int held = 0;
    if (mounted_ && !waitUntil([&] { return readState(controlPath(), &mode, &held); }, std::chrono::seconds(10)))
        mounted_ = false;
    if (!mounted_) {
        reason_ = ended ? "korvel_fault_fs ended before it mounted (see its message above)"
                        : "korvel_fault_fs did not mount within 10 s";
        stop();
    }
#endif
}

rkTestFaultMount::~rkTestFaultMount()
{
    stop();
}

std::string rkTestFaultMount::controlPath() const
{
    return (control_.path() / "mode").string();
}

void rkTestFaultMount::stop()
{
    if (process_ > 0) {
        // The stop signal has the file system release every held call, unmount lazily and end; it
        // gives up on files still open in the mount after 2 s, so the kill is for a process that
        // no longer answers at all.
        writeWholeFile(controlPath(), "normal\n");
        ::kill(process_, SIGTERM);
        int status = 0;
        if (!reapWithin(process_, &status, std::chrono::seconds(10))) {
            ADD_FAILURE() << "korvel_fault_fs did not end within 10 s of SIGTERM";
            ::kill(process_, SIGKILL);
            ::waitpid(process_, nullptr, 0);
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            // A crash or a sanitizer's report in the file system is a failure of the test that
            // used it, which would otherwise see only a mount that went away.
            ADD_FAILURE() << "korvel_fault_fs ended with status " << status << " (see its message above)";
        }
        process_ = -1;
    }
    // Whatever is left on the folder (a file system killed outright, whose fusermount3 has not
    // yet taken its mount away) goes now; a lazy unmount never waits on the drive.
    while (!mountPoint_.empty() && mountedTypeAt(mountPoint_).starts_with("fuse") &&
           ::umount2(mountPoint_.c_str(), MNT_DETACH) == 0) {
    }
    mounted_ = false;
}

bool rkTestFaultMount::setMode(Mode mode)
{
    if (!mounted_) return false;
    // Renamed over the control file, so that the file system never reads half a word.
    const fs::path fresh = controlPath() + ".new";
    writeWholeFile(fresh, std::string(faultFsModeName(mode)) + "\n");
    std::error_code error;
    fs::rename(fresh, controlPath(), error);
    if (error) return false;
    return waitUntil(
        [&] {
            std::string applied;
            int held = 0;
            return readState(controlPath(), &applied, &held) && parseFaultFsMode(applied) == mode;
        },
        std::chrono::seconds(10));
}

int rkTestFaultMount::heldCalls() const
{
    std::string mode;
    int held = 0;
    return readState(controlPath(), &mode, &held) ? held : 0;
}

std::vector<std::string> rkTestFaultMount::heldOperations() const
{
    std::string mode;
    int held = 0;
    std::vector<std::string> operations;
    return readState(controlPath(), &mode, &held, &operations) ? operations : std::vector<std::string>();
}

bool rkTestFaultMount::waitForHeldCalls(int count, std::chrono::milliseconds timeout) const
{
    return mounted_ && waitUntil([&] { return heldCalls() >= count; }, timeout);
}
