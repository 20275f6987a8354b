// korvel_fault_fs BACKING MOUNTPOINT CONTROL [SUBTYPE [SLOW_FROM_BYTE:BYTES_PER_SECOND]]
//
// Mounts a pass-through of the BACKING folder on MOUNTPOINT whose calls work, fail with EIO or
// hang as the CONTROL file says (see rkFaultFsControl.h), until SIGTERM, SIGINT or SIGHUP, or until
// the mount is taken away; with a slow part, the bytes read or written at or beyond that offset of
// a file pass at that rate. The tests start it through rkTestFaultMount; it needs root.

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#define FUSE_USE_VERSION 314
#include <fuse.h>

#include "support/rkFaultFs.h"

namespace {

std::string readSmallFile(const std::string& path)
{
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) return {};
    char buffer[64];
    const ssize_t got = ::read(handle, buffer, sizeof buffer);
    ::close(handle);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

// Written beside and renamed over, so that a reader never sees half a state.
void writeSmallFile(const std::string& path, const std::string& content)
{
    const std::string fresh = path + ".new";
    const int handle = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0) return;
    const bool written = ::write(handle, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(handle);
    if (written) ::rename(fresh.c_str(), path.c_str());
}

// Runs beside libfuse's workers for the life of the mount: follows the control file, tells the
// state, and ends the mount on a stop signal. It never touches the mount itself, so it goes on
// while every call into the mount hangs.
class rkFaultFsControlLoop {
public:
    rkFaultFsControlLoop(rkFaultFs& fs, std::string control, std::string mountPoint, const sigset_t& stopSignals)
        : fs_(fs), control_(std::move(control)), mountPoint_(std::move(mountPoint)), stopSignals_(stopSignals)
    {}

    void run()
    {
        using namespace std::chrono;
        std::string toldState;
        std::optional<steady_clock::time_point> stopping;
        while (!served_.load()) {
            // The wait for a stop signal is also the pause between two looks at the control file:
            // a test that changes the mode waits for the state file, so a few milliseconds here are
            // all a change costs.
            const timespec pause{0, 5'000'000};
            if (::sigtimedwait(&stopSignals_, nullptr, &pause) > 0 && !stopping) {
                // Held calls first: libfuse's workers cannot end while one of them is held. The
                // lazy unmount then ends the connection as soon as nothing in the mount is open,
                // and with it the loop in main.
                fs_.stopFaults();
                stopRequested_ = true;
                ::umount2(mountPoint_.c_str(), MNT_DETACH);
                stopping = steady_clock::now();
            }
            if (stopping && steady_clock::now() - *stopping > seconds(2)) {
                // Something still holds a file in the mount. Ending the process closes the
                // connection, which fails those calls and lets their mount go.
                std::fprintf(stderr, "korvel_fault_fs: files still open in %s, ending anyway\n", mountPoint_.c_str());
                ::_exit(0);
            }
            if (!stopping) {
                if (const auto mode = parseFaultFsMode(readSmallFile(control_))) fs_.setMode(*mode);
            }
            const std::vector<std::string> held = fs_.heldCalls();
            std::string state = std::string(faultFsModeName(fs_.mode())) + " " + std::to_string(held.size());
            for (const std::string& operation : held) state += " " + operation;
            state += "\n";
            if (state != toldState) {
                writeSmallFile(faultFsStatePath(control_), state);
                toldState = state;
            }
        }
    }

    void end() { served_ = true; }
    bool stopRequested() const { return stopRequested_.load(); }

private:
    rkFaultFs& fs_;
    const std::string control_;
    const std::string mountPoint_;
    const sigset_t stopSignals_;
    std::atomic<bool> served_{false};
    std::atomic<bool> stopRequested_{false};
};

}  // namespace

// A test may end this file system while calls hang in it (that is its purpose): libfuse then
// leaves the buffers of those calls and the folders they had open behind, which is no fault of the
// program under test. The sanitizers' leak check would fail the test for it, so it is off here.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the sanitizer runtime asks for
extern "C" int __lsan_is_turned_off()
{
    return 1;
}

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT CONTROL [SUBTYPE [SLOW_FROM_BYTE:BYTES_PER_SECOND]]\n",
                     argv[0]);
        return 2;
    }
    const std::string backing = argv[1], mountPoint = argv[2], control = argv[3];
    const std::string subtype = argc >= 5 ? argv[4] : "korvel_fault_fs";
    unsigned long long slowFrom = 0, slowRate = 0;
    if (argc == 6 && std::sscanf(argv[5], "%llu:%llu", &slowFrom, &slowRate) != 2) {
        std::fprintf(stderr, "korvel_fault_fs: bad slow part %s\n", argv[5]);
        return 2;
    }
    if (subtype.find_first_of(",\\") != std::string::npos) {
        std::fprintf(stderr, "korvel_fault_fs: bad subtype %s\n", subtype.c_str());
        return 2;
    }
    const std::string options = "default_permissions,auto_unmount,fsname=korvel-fault,subtype=" + subtype;

    // Blocked before any thread starts, so that every thread inherits the mask and the stop
    // signals reach only the control loop's wait, never a worker in the middle of a call.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, number);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const int backingFolder = ::open(backing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (backingFolder < 0) {
        std::fprintf(stderr, "korvel_fault_fs: cannot open %s: %s\n", backing.c_str(),
                     std::generic_category().message(errno).c_str());
        return 1;
    }
    rkFaultFs fs(backingFolder);
    fs.slowBeyond(slowFrom, slowRate);
    if (const auto mode = parseFaultFsMode(readSmallFile(control))) fs.setMode(*mode);

    // Only the user who mounts may enter (no allow_other), the kernel checks the backing files'
    // permissions as it would on a local drive, and auto_unmount has fusermount3 take the mount
    // away should this process be killed outright.
    fuse_args args = FUSE_ARGS_INIT(0, nullptr);
    for (const char* argument : {static_cast<const char*>(argv[0]), "-o", options.c_str()})
        fuse_opt_add_arg(&args, argument);
    fuse* session = fuse_new(&args, &rkFaultFs::operations(), sizeof(fuse_operations), &fs);
    if (session == nullptr) {
        fuse_opt_free_args(&args);
        return 1;
    }
    if (fuse_mount(session, mountPoint.c_str()) != 0) {
        fuse_destroy(session);
        fuse_opt_free_args(&args);
        return 1;
    }

    rkFaultFsControlLoop controlLoop(fs, control, mountPoint, stopSignals);
    std::thread controlThread([&controlLoop] { controlLoop.run(); });

    // Many workers: each held call keeps one, and the calls that come after must still find a
    // worker to be held in (or, in the other modes, served).
    fuse_loop_config* loopConfig = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(loopConfig, 256);
    const int served = fuse_loop_mt(session, loopConfig);
    fuse_loop_cfg_destroy(loopConfig);

    controlLoop.end();
    controlThread.join();
    fuse_unmount(session);
    fuse_destroy(session);
    fuse_opt_free_args(&args);
    // A worker that takes a call off the queue while the unmount tears the connection down is
    // told the connection was aborted; after a stop signal that is the end asked for, not a fault.
    const bool ended = served == 0 || (served == -ECONNABORTED && controlLoop.stopRequested());
    return ended ? 0 : 1;
}
