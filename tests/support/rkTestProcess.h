#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// A child process with its output captured, for end-to-end tests of the command line.
class rkTestProcess {
public:
    explicit rkTestProcess(const std::vector<std::string>& arguments);
    ~rkTestProcess();
    rkTestProcess(const rkTestProcess&) = delete;
    rkTestProcess& operator=(const rkTestProcess&) = delete;

    // Reads output until stdout holds the text; false after the time-out or at the end of output.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(120));
    void signal(int number);
    // Reads the rest of the output and returns the exit code (128 + signal when killed).
    int wait();

    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    // One round of reading from both pipes, waiting at most the given time; false when both ended.
    bool pump(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
    int exitCode_ = -1;
};

// The command line with arguments, run to its end.
struct rkCliResult {
    int exitCode;
    std::string out;
    std::string err;
};
rkCliResult runCli(const std::vector<std::string>& arguments);
