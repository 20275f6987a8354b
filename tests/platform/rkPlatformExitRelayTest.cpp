#include "platform/rkPlatformExitRelay.h"

#include "platform/rkPlatformThread.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

// Each test forks a process that starts the relay the way main does: the forked process becomes
// the relay, its child the program, and the test waits for the relay as a shell would.

namespace {

// The relay's end as a shell tells it: the exit code, or 128 + the signal that ended it; -1 when
// it could not be waited for.
struct Ended {
    bool bySignal = false;
    int number = -1;
};

Ended waitForRelay(pid_t relay)
{
    int status = 0;
    if (::waitpid(relay, &status, 0) != relay) return {};
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

long voluntarySwitches(pid_t process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

volatile sig_atomic_t stoppedBySignal = 0;

extern "C" void onStop(int)
{
    stoppedBySignal = 1;
}

}  // namespace

// A program ended by a signal ends the relay by the same signal, also by one of the stop signals
// that the relay holds blocked while it listens for them.
TEST(rkPlatformExitRelay, AProgramEndedByASignalEndsTheRelayByThatSignal)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGKILL, SIGUSR1}) {
        SCOPED_TRACE(::sigabbrev_np(number));
        const pid_t relay = ::fork();
        ASSERT_GE(relay, 0);
        if (relay == 0) {
            rkPlatformExitRelay::start();
            ::signal(number, SIG_DFL);
            ::raise(number);
            ::_exit(100);
        }
        const Ended ended = waitForRelay(relay);
        EXPECT_TRUE(ended.bySignal) << "exit code " << ended.number;
        EXPECT_EQ(ended.number, number);
    }
}

// Started with its standard streams closed (as from some service managers), the program still
// has them, on /dev/null, and its output never reaches the relay as an exit code.
TEST(rkPlatformExitRelay, ClosedStandardStreamsAreHeldByDevNullAndTheExitCodeIsTheProgramsOwn)
{
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t relay = ::fork();
    ASSERT_GE(relay, 0);
    if (relay == 0) {
        for (const int number : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::close(number);
        rkPlatformExitRelay::start();
        char held[3] = {'-', '-', '-'};
        for (int number = 0; number < 3; ++number) {
            struct stat about {};
            if (::fstat(number, &about) == 0 && S_ISCHR(about.st_mode) && about.st_rdev == ::makedev(1, 3))
                held[number] = 'n';
        }
        if (::write(told[1], held, sizeof held) != sizeof held) ::_exit(101);
        static const char text[] = "Validating selected drives\n";
        if (::write(STDOUT_FILENO, text, sizeof text - 1) < 0 || ::write(STDERR_FILENO, text, sizeof text - 1) < 0)
            ::_exit(102);
        ::_exit(rkPlatformExitRelay::finish(7));
    }
    ::close(told[1]);
    char held[3] = {};
    EXPECT_EQ(::read(told[0], held, sizeof held), static_cast<ssize_t>(sizeof held));
    ::close(told[0]);
    EXPECT_EQ(std::string(held, sizeof held), "nnn") << "standard input, output and error on /dev/null";
    const Ended ended = waitForRelay(relay);
    EXPECT_FALSE(ended.bySignal);
    EXPECT_EQ(ended.number, 7);
}

// While the program runs, the relay sleeps until it has something to do: it does not wake on a
// timer to look for signals.
TEST(rkPlatformExitRelay, TheRelaySleepsWhileTheProgramRuns)
{
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t relay = ::fork();
    ASSERT_GE(relay, 0);
    if (relay == 0) {
        rkPlatformExitRelay::start();
        ::close(go[1]);
        const char byte = 'r';
        if (::write(ready[1], &byte, 1) != 1) ::_exit(101);
        char got = 0;
        if (::read(go[0], &got, 1) != 1) ::_exit(102);
        ::_exit(rkPlatformExitRelay::finish(5));
    }
    ::close(ready[1]);
    ::close(go[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // Settled in its wait, the relay is watched for a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = voluntarySwitches(relay);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long after = voluntarySwitches(relay);
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    ::close(go[1]);
    ASSERT_GE(before, 0);
    EXPECT_LE(after - before, 2) << "times the relay woke in a second while nothing happened";
    const Ended ended = waitForRelay(relay);
    EXPECT_FALSE(ended.bySignal);
    EXPECT_EQ(ended.number, 5);
}

// A program held by a drive on its way out (a thread given up on in a call that has not returned):
// the relay ends as soon as the program has told its code, and that end does not stop it.
TEST(rkPlatformExitRelay, AProgramHeldByADriveIsLeftToEndAndNotStoppedByTheRelaysEnd)
{
    int told[2], drive[2];
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(drive), 0);
    const pid_t relay = ::fork();
    ASSERT_GE(relay, 0);
    if (relay == 0) {
        rkPlatformExitRelay::start();
        ::signal(SIGTERM, onStop);
        const pid_t before = ::getppid();
        // A read nobody answers stands for the drive; the thread in it is given up on.
        rkPlatformThread held;
        const int fromDrive = drive[0];
        if (!held.start([fromDrive](const std::atomic<bool>&) {
                char byte = 0;
                (void)!::read(fromDrive, &byte, 1);
            }))
            ::_exit(101);
        if (held.stop(std::chrono::milliseconds(0)) != rkPlatformThread::StopResult::abandoned) ::_exit(102);
        rkPlatformExitRelay::finish(3);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (::getppid() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Whatever the relay's end sends has arrived by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const char stopped = ::getppid() == before ? '?' : stoppedBySignal ? 's' : '-';
        ::_exit(::write(told[1], &stopped, 1) == 1 ? 0 : 1);
    }
    ::close(told[1]);
    ::close(drive[0]);
    const Ended ended = waitForRelay(relay);
    ::close(drive[1]);
    EXPECT_FALSE(ended.bySignal);
    EXPECT_EQ(ended.number, 3);
    char stopped = 0;
    EXPECT_EQ(::read(told[0], &stopped, 1), 1);
    ::close(told[0]);
    EXPECT_EQ(stopped, '-') << "s: stopped by the relay's end; ?: the relay did not end";
}

// A program that ends normally is reaped by the relay before the relay ends, so that whoever waits
// for the relay is given the program's resources as those of its descendants: what time -v and a
// service manager show. The program touches far more memory than the relay ever has.
TEST(rkPlatformExitRelay, AProgramThatEndsNormallyIsReapedSoItsResourcesAreAccounted)
{
    constexpr std::size_t kTouchedBytes = 256u << 20;
    const pid_t relay = ::fork();
    ASSERT_GE(relay, 0);
    if (relay == 0) {
        rkPlatformExitRelay::start();
        // Written through a volatile pointer, so that the compiler cannot leave the pages untouched.
        volatile char* touched = static_cast<char*>(std::malloc(kTouchedBytes));
        if (touched == nullptr) ::_exit(101);
        for (std::size_t at = 0; at < kTouchedBytes; at += 4096) touched[at] = 1;
        const int code = rkPlatformExitRelay::finish(4);
        std::free(const_cast<char*>(touched));
        ::_exit(code);
    }
    int status = 0;
    rusage used{};
    ASSERT_EQ(::wait4(relay, &status, 0, &used), relay);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_GE(used.ru_maxrss, static_cast<long>(kTouchedBytes / 1024)) << "kB: the relay's own peak, not the program's";
}
