/*
 * Runs a child with its stdout and stderr on two pipes. pump moves what has arrived into out_ and
 * err_ and closes a pipe at its end; wait pumps until both are closed, then reaps the child and
 * keeps its exit code. A descriptor of -1 marks a closed pipe, and a negative exitCode_ a child
 * not yet reaped.
 */
#include "support/rkTestProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

rkTestProcess::rkTestProcess(const std::vector<std::string>& arguments)
{
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
    // The pointers lead into the strings of arguments; execv needs the null that ends the list.
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    process_ = ::fork();
    if (process_ < 0) throw std::runtime_error("fork failed");
    if (process_ == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // Only the standard streams reach the program, as from a shell: a copy at another number
        // would keep the pipe open after the program has closed its output.
        for (const int fd : {out[0], out[1], err[0], err[1]})
            if (fd > 2) ::close(fd);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    outPipe_ = out[0];
    errPipe_ = err[0];
}

rkTestProcess::~rkTestProcess()
{
    if (exitCode_ < 0 && process_ > 0) {
        ::kill(static_cast<pid_t>(process_), SIGKILL);
        wait();
    }
    if (outPipe_ >= 0) ::close(outPipe_);
    if (errPipe_ >= 0) ::close(errPipe_);
}

bool rkTestProcess::pump(std::chrono::milliseconds timeout)
{
    pollfd fds[2] = {{static_cast<int>(outPipe_), POLLIN, 0}, {static_cast<int>(errPipe_), POLLIN, 0}};
    if (outPipe_ < 0 && errPipe_ < 0) return false;
    // poll passes over a negative descriptor, so one closed pipe does not disturb the other. A
    // time-out returns true, since output may still come.
    if (::poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return true;
    std::intptr_t* const descriptors[2] = {&outPipe_, &errPipe_};
    std::string* const targets[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
        // A hang-up is read as well: what is left in the pipe comes first, then a read of 0 closes
        // it.
        if (*descriptors[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        const ssize_t got = ::read(*descriptors[i], buffer, sizeof buffer);
        if (got > 0) {
            targets[i]->append(buffer, static_cast<std::size_t>(got));
        } else {
            ::close(*descriptors[i]);
            *descriptors[i] = -1;
        }
    }
    return true;
}

void rkTestProcess::signal(int number)
{
    ::kill(static_cast<pid_t>(process_), number);
}

int rkTestProcess::wait()
{
    if (exitCode_ >= 0) return exitCode_;
    // Emptied before waitpid, because a child blocked on a full pipe would never end.
    while (pump(std::chrono::milliseconds(100))) {
    }
    int status = 0;
    ::waitpid(static_cast<pid_t>(process_), &status, 0);
    // A child killed by SIGKILL (9) gives 128 + 9 = 137.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitCode_;
}
