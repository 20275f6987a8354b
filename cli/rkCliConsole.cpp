/*
 * Writes text to one stream, flushing after each line or block; the first failure noticed silences
 * all later output.
 */
#include "cli/rkCliConsole.h"

#include <cerrno>
#include <system_error>

#include "platform/rkPlatformConsole.h"

rkCliConsole::rkCliConsole(std::FILE* stream) : stream_(stream), terminal_(rkPlatformConsole::isTerminal(stream))
{}

void rkCliConsole::fail()
{
    silenced_ = true;
    // A closed pipe leaves failure_ empty; another error keeps its message.
    if (errno != EPIPE) failure_ = std::error_code(errno, std::generic_category()).message();
}

void rkCliConsole::put(const std::string& text)
{
    if (silenced_) return;
    if (std::fputs(text.c_str(), stream_) == EOF || std::fputc('\n', stream_) == EOF) fail();
}

void rkCliConsole::flush()
{
    if (!silenced_ && std::fflush(stream_) == EOF) fail();
}

void rkCliConsole::line(const std::string& text)
{
    put(text);
    flush();
    // Forgets the block, so the next one is appended below this line instead of erasing it.
    blockLines_ = 0;
}

void rkCliConsole::block(const std::vector<std::string>& lines)
{
    if (terminal_ && blockLines_ > 0 && !silenced_) std::fprintf(stream_, "\x1b[%zuA\x1b[J", blockLines_);
    for (const auto& text : lines) put(text);
    flush();
    blockLines_ = lines.size();
}
