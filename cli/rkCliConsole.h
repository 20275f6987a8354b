#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Where the human-readable text goes (stdout, or stderr when the JSON report takes stdout), and
// whether it is a terminal, on which the per-second block is redrawn in place.
class rkCliConsole {
public:
    explicit rkCliConsole(std::FILE* stream);

    bool isTerminal() const { return terminal_; }
    void line(const std::string& text);
    // Replaces the block written by the previous call on a terminal; elsewhere appends it.
    void block(const std::vector<std::string>& lines);

private:
    std::FILE* stream_;
    bool terminal_;
    std::size_t blockLines_ = 0;
};
