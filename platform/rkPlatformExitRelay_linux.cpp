#include "platform/rkPlatformExitRelay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace {

int toRelay = -1;
pid_t program = -1;

// The stop signals, blocked in the relay from before the fork, so that none can end it before it
// listens; the program gets its own mask back.
sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, number);
    return set;
}

[[noreturn]] void relay(int fromProgram)
{
    signal(SIGPIPE, SIG_IGN);
    const sigset_t stops = stopSignals();
    // Taken as they come rather than in a handler: the relay only waits and passes them on.
    for (;;) {
        siginfo_t info;
        const timespec now{0, 0};
        while (::sigtimedwait(&stops, &info, &now) > 0) {
            // The terminal's Ctrl-C reaches the whole process group, the program included; only
            // what another process sent to the relay alone is passed on.
            if (info.si_code == SI_USER || info.si_code == SI_QUEUE) ::kill(program, info.si_signo);
        }
        pollfd told{fromProgram, POLLIN, 0};
        if (::poll(&told, 1, 20) > 0) break;
    }

    unsigned char code = 0;
    ssize_t got;
    do got = ::read(fromProgram, &code, 1);
    while (got < 0 && errno == EINTR);
    if (got == 1) {
        // Reaped where it has ended already; one held by a drive is left to end on its own.
        ::waitpid(program, nullptr, WNOHANG);
        ::_exit(code);
    }
    // The program ended without telling (a crash, a signal): end the way it did.
    int status = 0;
    while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        ::raise(WTERMSIG(status));
        ::_exit(128 + WTERMSIG(status));
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace

namespace rkPlatformExitRelay {

void start()
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return;  // no relay: the program runs alone
    std::fflush(nullptr);
    const sigset_t stops = stopSignals();
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &stops, &before);
    const pid_t child = ::fork();
    if (child > 0) {
        program = child;
        ::close(channel[1]);
        relay(channel[0]);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return;
    }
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
    const unsigned char code = static_cast<unsigned char>(exitCode);
    ssize_t written;
    do written = ::write(toRelay, &code, 1);
    while (written < 0 && errno == EINTR);
    ::close(toRelay);
    toRelay = -1;
    return exitCode;
}

}  // namespace rkPlatformExitRelay
