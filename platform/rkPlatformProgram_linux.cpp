/*
 * Spawns a program with its standard output on a pipe and its input and error output on /dev/null.
 * run first collects output until the pipe closes, then polls for the exit, both against one
 * deadline. A child that outlasts the deadline is killed and reaped. If the pipe or the spawn
 * fails, the default Output goes back, whose ran is notFound.
 */
#include "platform/rkPlatformProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace rkPlatformProgram {

Output run(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout)
{
    Output output;
    if (arguments.empty()) return output;
    int pipe[2];
    // Close-on-exec keeps both ends out of the child, while the copy that dup2 makes on descriptor
    // 1 stays open there. A stray write end would keep the reader from ever seeing the end of the
    // output.
    if (::pipe2(pipe, O_CLOEXEC) != 0) return output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return output;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The time left is cut to whole milliseconds, so 0.6 ms counts as 0 and ends the wait.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{pipe[0], POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A poll that ran out of time goes back to the top, where the deadline check ends the
        // loop.
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 means that no write end is open any more; a process the child started and
        // that inherited its output can delay this.
        if (got <= 0) break;
        output.out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    // A program that closed its output may still run: it gets what is left of the time.
    int status = 0;
    while (!timedOut) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            break;
        }
        ::usleep(10000);
    }
    if (timedOut) {
        ::kill(child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (timedOut) {
        output.ran = Ran::timedOut;
        return output;
    }
    // posix_spawnp reports a program that is not there as the child's exit 127.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A child ended by a signal gets 128 plus the signal's number, so SIGSEGV (11) gives 139. An
    // exit code of 127 with some output still counts as exited.
    output.ran = code == 127 && output.out.empty() ? Ran::notFound : Ran::exited;
    output.exitCode = code;
    return output;
}

}  // namespace rkPlatformProgram
