/*
 * Joins the arguments into the single command line that CreateProcessW takes, and runs the program
 * with its standard output on a pipe. run takes turns between draining the pipe and waiting 10 ms
 * for the process, until it ends or the deadline passes. The draining cannot wait for the exit: a
 * child that fills the pipe blocks in its write and would never end. If the process cannot be
 * created, whatever the reason, ran stays notFound.
 */
#include "platform/rkPlatformProgram.h"

#include <windows.h>

#include <algorithm>

#include "platform/rkPlatformWin32_win32.h"

namespace rkPlatformProgram {
namespace {

// One argument as the C runtime's parser reads it back: quoted where it holds a space, a tab or a
// quote, each quote escaped and the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument)
{
    // An empty argument is quoted too, or it would vanish from the command line and shift those
    // after it.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes three: two that read back as one, and one that
        // escapes the quote. Before any other character the count stays as it was.
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    // The closing quote follows, so an undoubled backslash at the end would escape it and run the
    // next argument into this one.
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

void readAvailable(HANDLE pipe, std::string& out)
{
    DWORD available = 0;
    // Peeking first keeps ReadFile from blocking on an empty pipe, which would hold up the
    // caller's deadline check.
    while (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[4096];
        DWORD got = 0;
        if (!::ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) || got == 0) return;
        out.append(buffer, got);
    }
}

}  // namespace

Output run(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout)
{
    Output output;
    if (arguments.empty()) return output;
    std::wstring commandLine;
    for (const auto& argument : arguments)
        commandLine += (commandLine.empty() ? L"" : L" ") + quoted(rkPlatformWin32::wide(argument));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return output;
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdInput = nullptr;
    startup.hStdError = nullptr;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own writable buffer.
    const BOOL created = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                          nullptr, nullptr, &startup, &process);
    ::CloseHandle(writeEnd);
    if (!created) {
        ::CloseHandle(readEnd);
        return output;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        readAvailable(readEnd, output.out);
        ended = ::WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0;
    }
    // Takes what the program wrote between the last drain and its exit or the deadline.
    readAvailable(readEnd, output.out);
    if (ended) {
        DWORD code = 0;
        ::GetExitCodeProcess(process.hProcess, &code);
        output.ran = Ran::exited;
        output.exitCode = static_cast<int>(code);
    } else {
        ::TerminateProcess(process.hProcess, 1);
        ::WaitForSingleObject(process.hProcess, INFINITE);
        output.ran = Ran::timedOut;
    }
    ::CloseHandle(readEnd);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return output;
}

}  // namespace rkPlatformProgram
