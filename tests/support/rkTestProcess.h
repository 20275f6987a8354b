#pragma once

#include <chrono>
#include <cstdint>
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
    // POSIX only: sends the signal to the child.
    void signal(int number);
    // Reads the rest of the output and returns the exit code (128 + signal when killed).
    int wait();

    // The child's process id (POSIX) or handle (Windows).
    std::intptr_t id() const { return process_; }
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    // One round of reading from both pipes, waiting at most the given time; false when both ended.
    bool pump(std::chrono::milliseconds timeout);

    // The child and the reading ends of its output pipes, as the system's handles.
    std::intptr_t process_ = -1;
    std::intptr_t outPipe_ = -1;
    std::intptr_t errPipe_ = -1;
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
