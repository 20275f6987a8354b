#include "cli/rkCliConsole.h"

#include <unistd.h>

rkCliConsole::rkCliConsole(std::FILE* stream) : stream_(stream), terminal_(::isatty(::fileno(stream)) == 1) {}

void rkCliConsole::line(const std::string& text)
{
    std::fputs(text.c_str(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
    blockLines_ = 0;
}

void rkCliConsole::block(const std::vector<std::string>& lines)
{
    if (terminal_ && blockLines_ > 0) std::fprintf(stream_, "\x1b[%zuA\x1b[J", blockLines_);
    for (const auto& text : lines) {
        std::fputs(text.c_str(), stream_);
        std::fputc('\n', stream_);
    }
    std::fflush(stream_);
    blockLines_ = lines.size();
}
