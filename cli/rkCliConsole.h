#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Where the human-readable text goes (stdout, or stderr when the JSON report takes stdout), and
// whether it is a terminal, on which the per-second block is redrawn in place. Once the stream
// can no longer be written (a closed pipe, the terminal of an ended SSH session) the console
// falls silent: the test and its report go on without it.
class rkCliConsole {
public:
    explicit rkCliConsole(std::FILE* stream);
    // Tests take the terminal's part with a file, to read back what a terminal would be sent.
    rkCliConsole(std::FILE* stream, bool terminal) : stream_(stream), terminal_(terminal) {}

    bool isTerminal() const { return terminal_; }
    // Why the text could not be written; empty when it all went out, or when only a reader that
    // went away (a closed pipe) stopped it, which a script does on purpose.
    const std::string& failure() const { return failure_; }
    void line(const std::string& text);
    // Replaces the block written by the previous call on a terminal; elsewhere appends it.
    void block(const std::vector<std::string>& lines);

private:
    void put(const std::string& text);
    void flush();
    void fail();

    std::FILE* stream_;
    bool terminal_;
    bool silenced_ = false;
    std::string failure_;
    std::size_t blockLines_ = 0;
};
