/*
 * Starts a program with fork and execvp, optionally collects its standard output through a pipe,
 * and waits for it to end. run reports the outcome as a number, and require turns anything but 0
 * into an exception.
 */
#include "bench/rkBenchCommand.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace rkBenchCommand {

namespace {

void readAll(int fd, std::string& output)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return;
        }
    }
}

}  // namespace

int run(const std::vector<std::string>& arguments, std::string* output)
{
    if (arguments.empty()) return -1;
    std::vector<char*> argv;
    // These pointers refer to the caller's strings, which outlive the call. Building the list
    // before the fork leaves the child nothing to allocate.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (output && ::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        if (output) {
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
        return -1;
    }
    if (child == 0) {
        // The copy made by dup2 stays open across the exec, while both original ends close by
        // O_CLOEXEC.
        if (output) ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // Our write end has to close first, or the read would never see the end. Reading comes before
    // waitpid because a child facing a full pipe would not exit.
    if (output) {
        ::close(pipeEnds[1]);
        readAll(pipeEnds[0], *output);
        ::close(pipeEnds[0]);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void require(const std::vector<std::string>& arguments, std::string* output)
{
    const int status = run(arguments, output);
    if (status == 0) return;
    std::string command;
    for (const std::string& argument : arguments) command += (command.empty() ? "" : " ") + argument;
    throw std::runtime_error(command + " failed (status " + std::to_string(status) + ")");
}

}  // namespace rkBenchCommand
