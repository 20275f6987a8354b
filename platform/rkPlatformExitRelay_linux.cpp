#include "platform/rkPlatformExitRelay.h"

#include "platform/rkPlatformThread.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

int toRelay = -1;
pid_t program = -1;
// How long a program that told its code and holds no drive is given to end before the relay ends
// without it: the time a stream is given to stop.
constexpr int kEndWaitMs = 5000;

// A standard stream closed by whoever started the program (a service manager: <&- >&- 2>&-)
// would be the number the next opened file gets: the relay's pipe, then carrying the program's
// output as its exit code, or a report file, then taking the program's lines. Each one closed is
// held by /dev/null instead, or where that cannot be opened by a descriptor that takes no data.
void holdClosedStandardStreams()
{
    for (const int number : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(number, F_GETFD) >= 0 || errno != EBADF) continue;
        int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0) opened = ::open("/", O_PATH | O_DIRECTORY);
        if (opened < 0 || opened == number) continue;
        ::dup2(opened, number);
        ::close(opened);
    }
}

// The stop signals, blocked in the relay from before the fork, so that none can end it before it
// listens; the program gets its own mask back.
sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, number);
    return set;
}

// Ends the relay by the signal that ended the program, so that whoever waits sees the same end.
[[noreturn]] void endBySignal(int number)
{
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    // One of the stop signals is still blocked here: raised as it is, it would wait unseen.
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(number);
    ::_exit(128 + number);
}

[[noreturn]] void relay(int fromProgram, int signals)
{
    signal(SIGPIPE, SIG_IGN);
    // Asleep until the program tells its code or ends, or a stop signal comes; taken as they come
    // rather than in a handler, since the relay only passes them on.
    pollfd waits[2] = {{fromProgram, POLLIN, 0}, {signals, POLLIN, 0}};
    for (;;) {
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (waits[1].revents & POLLIN) {
            signalfd_siginfo info{};
            while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                // The terminal's Ctrl-C reaches the whole process group, the program included; only
                // what another process sent to the relay alone is passed on.
                if (info.ssi_code == SI_USER || info.ssi_code == SI_QUEUE)
                    ::kill(program, static_cast<int>(info.ssi_signo));
            }
        }
        if (waits[0].revents != 0) break;
    }

    // The code, and whether a thread of the program is still held in a call on a drive.
    unsigned char told[2] = {};
    ssize_t got;
    do got = ::read(fromProgram, told, sizeof told);
    while (got < 0 && errno == EINTR);
    if (got >= 1) {
        // A program that is ending is waited for and reaped, so that whoever measures the tool
        // (time -v, a service manager) is given the program's memory and processor time, not the
        // relay's. Its end closes the last copy of the pipe; one held by a drive is left to end
        // on its own, as is one that takes longer than a stop is given.
        if (got == 2 && told[1] == 0) {
            pollfd end{fromProgram, 0, 0};
            int ready;
            do ready = ::poll(&end, 1, kEndWaitMs);
            while (ready < 0 && errno == EINTR);
            if (ready == 1) {
                while (::waitpid(program, nullptr, 0) < 0 && errno == EINTR) {
                }
            }
        }
        ::waitpid(program, nullptr, WNOHANG);
        ::_exit(told[0]);
    }
    // The program ended without telling (a crash, a signal): end the way it did.
    int status = 0;
    while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) endBySignal(WTERMSIG(status));
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace

namespace rkPlatformExitRelay {

void start()
{
    holdClosedStandardStreams();
    const sigset_t stops = stopSignals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &stops, &before);
    int channel[2];
    const int signals = ::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0 || ::pipe2(channel, O_CLOEXEC) != 0) {
        // No relay: the program runs alone.
        if (signals >= 0) ::close(signals);
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    std::fflush(nullptr);
    const pid_t relayId = ::getpid();
    const pid_t child = ::fork();
    if (child > 0) {
        program = child;
        ::close(channel[1]);
        relay(channel[0], signals);
    }
    ::close(signals);
    if (child < 0) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        ::close(channel[0]);
        ::close(channel[1]);
        return;
    }
    // A relay that is killed leaves nobody to pass a stop on: the program then stops as on a
    // kill, with its report, instead of running on alone with its drives locked. A relay gone
    // before this took effect is not seen by it, hence the look at the parent after it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != relayId) ::kill(::getpid(), SIGTERM);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(channel[0]);
    toRelay = channel[1];
}

int finish(int exitCode)
{
    if (toRelay < 0) return exitCode;
    std::fflush(nullptr);
    // A program held by a drive keeps its descriptors until it ends; whoever reads its output
    // through a pipe (| tee) must see the end of it now.
    const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere >= 0) {
        ::dup2(nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        ::close(nowhere);
    }
    // The relay ends as soon as it has the code: that is no stop for a program that has finished.
    ::prctl(PR_SET_PDEATHSIG, 0);
    const unsigned char told[2] = {static_cast<unsigned char>(exitCode),
                                   static_cast<unsigned char>(rkPlatformThread::abandonedStillRunning() > 0)};
    ssize_t written;
    do written = ::write(toRelay, told, sizeof told);
    while (written < 0 && errno == EINTR);
    // Left open when nothing holds the program: closed by its end, it tells the relay it has ended.
    if (told[1] != 0) ::close(toRelay);
    toRelay = -1;
    return exitCode;
}

}  // namespace rkPlatformExitRelay
