/*
 * Runs a child through CreateProcessW with its stdout and stderr on two pipes. pump peeks at each
 * pipe, moves what is there into out_ and err_ with line ends made LF, and closes a pipe that has
 * ended; wait pumps until both are closed, then waits for the process and keeps its exit code. A
 * handle of -1 marks a closed pipe or no process.
 */
#include "support/rkTestProcess.h"

#include <windows.h>

#include <stdexcept>
#include <thread>

#include "platform/rkPlatformWin32_win32.h"

namespace {

HANDLE asHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// The Windows command line that gives the program exactly these arguments (the rules of the C
// runtime's parser: quotes around each, backslashes doubled only before a quote).
std::wstring commandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const auto& argument : arguments) {
        if (!line.empty()) line += ' ';
        // Quotes around every argument keep an empty one as "" and one with blanks in one piece.
        line += '"';
        // Backslashes are counted and not yet written, as their number depends on the character
        // after the run.
        std::size_t backslashes = 0;
        for (const char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Before a quote, n backslashes become 2n + 1, so one becomes three: two for itself
            // and one for the quote. Before another character the run stays as it is.
            line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, '\\');
        line += '"';
    }
    return rkPlatformWin32::wide(line);
}

}  // namespace

rkTestProcess::rkTestProcess(const std::vector<std::string>& arguments)
{
    // TRUE makes both ends of each pipe inheritable, as the child needs the writing ends; the
    // reading ends are taken out again below.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!::CreatePipe(&outRead, &outWrite, &inherit, 0) || !::CreatePipe(&errRead, &errWrite, &inherit, 0))
        throw std::runtime_error("pipe failed");
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION child{};
    // CreateProcessW may write into the command line, so it gets a buffer that can be changed.
    std::wstring line = commandLine(arguments);
    // No application name: the program is looked for first beside the one that starts it.
    const BOOL started =
        ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    if (!started) {
        ::CloseHandle(outRead);
        ::CloseHandle(errRead);
        throw std::runtime_error("the program could not be started");
    }
    ::CloseHandle(child.hThread);
    process_ = reinterpret_cast<std::intptr_t>(child.hProcess);
    outPipe_ = reinterpret_cast<std::intptr_t>(outRead);
    errPipe_ = reinterpret_cast<std::intptr_t>(errRead);
}

rkTestProcess::~rkTestProcess()
{
    // A child not yet waited for is ended with 137, the code a POSIX child killed by SIGKILL
    // gives.
    if (exitCode_ < 0 && process_ != -1) {
        ::TerminateProcess(asHandle(process_), 137);
        wait();
    }
    for (const std::intptr_t pipe : {outPipe_, errPipe_})
        if (pipe != -1) ::CloseHandle(asHandle(pipe));
    if (process_ != -1) ::CloseHandle(asHandle(process_));
}

bool rkTestProcess::pump(std::chrono::milliseconds timeout)
{
    if (outPipe_ == -1 && errPipe_ == -1) return false;
    std::intptr_t* const pipes[2] = {&outPipe_, &errPipe_};
    std::string* const targets[2] = {&out_, &err_};
    bool readAny = false;
    for (int i = 0; i < 2; ++i) {
        if (*pipes[i] == -1) continue;
        DWORD available = 0;
        // ReadFile would block on an empty pipe, hence the peek. Once the writing ends are closed
        // and nothing is left, the peek fails and control falls through to ReadFile, which fails
        // too and has the pipe closed.
        if (::PeekNamedPipe(asHandle(*pipes[i]), nullptr, 0, nullptr, &available, nullptr) && available == 0) continue;
        char buffer[4096];
        DWORD got = 0;
        if (::ReadFile(asHandle(*pipes[i]), buffer, sizeof buffer, &got, nullptr) && got > 0) {
            // The C runtime's text mode ends lines with CR LF; the tests read lines as LF.
            std::string& target = *targets[i];
            // Starts one character back, because a CR may have ended the last piece with its LF
            // opening this one.
            const std::size_t from = target.empty() ? 0 : target.size() - 1;
            target.append(buffer, got);
            for (std::size_t at = target.find("\r\n", from); at != std::string::npos; at = target.find("\r\n", at))
                target.erase(at, 1);
            readAny = true;
        } else {
            ::CloseHandle(asHandle(*pipes[i]));
            *pipes[i] = -1;
        }
    }
    // Peeking does not wait, so a round without output sleeps, at most 20 ms, to keep callers from
    // spinning.
    if (!readAny) std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(20)));
    return true;
}

void rkTestProcess::signal(int)
{
    throw std::logic_error("signals are POSIX only");
}

int rkTestProcess::wait()
{
    if (exitCode_ >= 0) return exitCode_;
    // Emptied before the wait for the process, because a child blocked on a full pipe would never
    // end.
    while (pump(std::chrono::milliseconds(100))) {
    }
    ::WaitForSingleObject(asHandle(process_), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(asHandle(process_), &code);
    exitCode_ = static_cast<int>(code);
    return exitCode_;
}
