// Runs the command line's throughput test on many drives at once (folders below one folder, which
// may be a tmpfs: each stands as a drive root) and times, from the lines it prints, how long the
// steps between the end of validation and the timed phase take (the volumes, the health of every
// drive, the start of every stream); then a Ctrl-C (SIGINT) a second into the timed phase, and
// how long the process (not only its lines) takes to end after it. Goals at 992 drives: the timed
// phase within 2 s of validation, the process ended within 1 s of Ctrl-C.
//
// Every drive's writer writes as fast as it can: the folder's file system needs 2 GB of free space
// (each drive's reserve) and room for what a second of that writes.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string program;
    std::string folder;
    int drives = 992;
};

double secondsSince(Clock::time_point start, Clock::time_point at)
{
    return std::chrono::duration<double>(at - start).count();
}

bool parseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--drives") {
            if (++i == argc) return false;
            options.drives = std::atoi(argv[i]);
            if (options.drives < 1) return false;
        } else if (options.program.empty()) {
            options.program = argument;
        } else if (options.folder.empty()) {
            options.folder = argument;
        } else {
            return false;
        }
    }
    return !options.program.empty() && !options.folder.empty();
}

// When each marked line was first seen, and when the process ended.
struct Timeline {
    std::optional<Clock::time_point> validated, firstHealth, timed, interrupted, lastLine, ended;
    int exitCode = -1;
};

Timeline runOnce(const Options& options, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    Timeline timeline;
    const pid_t child = ::fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        ::execv(options.program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    std::string pending;
    bool open = true;
    while (open) {
        pollfd wait{ends[0], POLLIN, 0};
        ::poll(&wait, 1, 10);
        const Clock::time_point now = Clock::now();
        if (wait.revents != 0) {
            char buffer[65536];
            const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
            if (got <= 0) {
                open = false;
            } else {
                timeline.lastLine = now;
                pending.append(buffer, static_cast<std::size_t>(got));
                for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                    const std::string line = pending.substr(0, end);
                    if (!timeline.validated && line == "Finishing...") timeline.validated = now;
                    if (!timeline.firstHealth && line.rfind("Health of ", 0) == 0) timeline.firstHealth = now;
                    if (!timeline.timed && line == "Processing...") timeline.timed = now;
                }
            }
        }
        if (timeline.timed && !timeline.interrupted && now - *timeline.timed >= std::chrono::seconds(1)) {
            ::kill(child, SIGINT);
            timeline.interrupted = now;
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    timeline.ended = Clock::now();
    ::close(ends[0]);
    timeline.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return timeline;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s KORVEL-STT FOLDER [--drives N]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> arguments{options.program, "throughput", "--mode", "write", "--seconds", "30"};
    std::vector<fs::path> made;
    try {
        for (int i = 0; i < options.drives; ++i) {
            const fs::path drive = fs::path(options.folder) / ("drive" + std::to_string(i));
            if (fs::create_directory(drive)) made.push_back(drive);
            arguments.push_back("--drive");
            arguments.push_back(drive.string() + ",cameras=1,bitrate=32");
        }
        const Timeline t = runOnce(options, arguments);
        const auto at = [&](const std::optional<Clock::time_point>& from, const std::optional<Clock::time_point>& to) {
            return from && to ? secondsSince(*from, *to) : -1.0;
        };
        std::printf("%d drives below %s, exit code %d\n", options.drives, options.folder.c_str(), t.exitCode);
        std::printf("validation to first health line:   %7.3f s\n", at(t.validated, t.firstHealth));
        std::printf("validation to timed phase:         %7.3f s  (goal: under 2 s)\n", at(t.validated, t.timed));
        std::printf("Ctrl-C to the last line:           %7.3f s\n", at(t.interrupted, t.lastLine));
        std::printf("Ctrl-C to the end of the process:  %7.3f s  (goal: under 1 s)\n", at(t.interrupted, t.ended));
        std::printf("(-1: the line was not seen)\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    }
    // Only what the benchmark made goes: the drive folders and the test data in them.
    for (const fs::path& drive : made) {
        std::error_code ignored;
        fs::remove_all(drive, ignored);
    }
    return 0;
}
