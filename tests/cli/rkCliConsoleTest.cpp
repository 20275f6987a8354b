/*
 * Checks the exact bytes the console writes, with a temporary file standing in for the terminal.
 * Whether the console behaves as on a terminal is passed in as a flag, so both ways of drawing run
 * against the same kind of file. One test compares the whole output of a short sequence of blocks
 * and lines; the other redraws a table of hostile drive names and counts control bytes.
 */
#include "cli/rkCliConsole.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cli/rkCliRows.h"
#include "support/rkTestFolder.h"

namespace {

// A file takes the terminal's place: what the console sends is read back byte for byte.
class FakeTerminal {
public:
    // Binary mode keeps newlines untranslated, which a byte comparison needs.
    FakeTerminal() : file_(std::fopen((folder_.path() / "terminal").string().c_str(), "w+b")) {}
    ~FakeTerminal()
    {
        // Runs before the members are destroyed, so the file is closed while its folder still
        // exists.
        if (file_) std::fclose(file_);
    }
    std::FILE* file() const { return file_; }
    std::string sent() const
    {
        // The file is read back through its path, so bytes still in the stream's buffer would
        // otherwise be missed.
        std::fflush(file_);
        const auto bytes = readWholeFile(folder_.path() / "terminal");
        return std::string(bytes.begin(), bytes.end());
    }

private:
    // Must stay declared before the file, whose initialiser uses the folder's path.
    rkTestFolder folder_;
    std::FILE* file_;
};

rkThroughputRun::Row rowOf(int srNo, const std::string& drive)
{
    rkThroughputRun::Row row;
    row.columns.fill("--");
    row.columns[0] = std::to_string(srNo);
    row.columns[1] = drive;
    return row;
}

}  // namespace

TEST(rkCliConsole, ATerminalGetsEachBlockRedrawnInPlaceAndAFileGetsItAppended)
{
    struct Case {
        bool terminal;
        std::string sent;
    };
    // On a terminal the second block first moves up 2 lines, the height of the block a, b, and
    // clears from there down. The last block sends no movement, so "end" is not overwritten.
    const Case cases[] = {
        {true, "a\nb\n\x1b[2A\x1b[Jc\nd\ne\nend\nf\n"},
        {false, "a\nb\nc\nd\ne\nend\nf\n"},
    };
    for (const Case& c : cases) {
        FakeTerminal terminal;
        rkCliConsole console(terminal.file(), c.terminal);
        ASSERT_EQ(console.isTerminal(), c.terminal);
        console.block({"a", "b"});
        console.block({"c", "d", "e"});
        console.line("end");
        console.block({"f"});  // after a line the block starts afresh below it
        EXPECT_EQ(terminal.sent(), c.sent) << c.terminal;
    }
}

// Hostile drive names in the redrawn rate table: the only escape sequences the terminal receives
// are the console's own cursor movements.
TEST(rkCliConsole, TheRedrawnTableSendsNoSequenceOfADrivesName)
{
    // The names try escape sequences, a title change, the control byte 0x9b both as UTF-8 and raw,
    // and a newline. The literals are split after \x9b because the hex escape would otherwise take
    // in the digit 2.
    const std::vector<rkThroughputRun::Row> rows = {rowOf(1, "/mnt/\x1b[2J\x1b[H/"), rowOf(2, "/mnt/\x1b]0;title\x07/"),
                                                    rowOf(3,
                                                          "/mnt/\xc2\x9b"
                                                          "2J/"),
                                                    rowOf(4,
                                                          "/mnt/\x9b"
                                                          "2J/"),
                                                    rowOf(5, "/mnt/two\nlines/")};
    FakeTerminal terminal;
    rkCliConsole console(terminal.file(), true);
    const int ticks = 3;
    for (int tick = 0; tick < ticks; ++tick) console.block(rkCliRows::aligned(rows));
    const std::string sent = terminal.sent();

    // The table is one heading plus five rows, so each redraw moves up 6 lines.
    const std::string redraw = "\x1b[" + std::to_string(rows.size() + 1) + "A\x1b[J";
    std::size_t redraws = 0;
    for (std::size_t at = sent.find(redraw); at != std::string::npos; at = sent.find(redraw, at + 1)) ++redraws;
    EXPECT_EQ(redraws, static_cast<std::size_t>(ticks - 1));
    // Three ticks give two redraws with two escape bytes each, 4 in all. Newlines come to 3 times
    // 6, or 18; one let through from a name would raise that.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\x1b'), 2 * (ticks - 1)) << "no escape byte of a name";
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), ticks * static_cast<long>(rows.size() + 1))
        << "one line per row";
    EXPECT_EQ(sent.find('\x07'), std::string::npos);
    EXPECT_EQ(sent.find("\xc2\x9b"), std::string::npos);
    EXPECT_EQ(sent.find('\x9b'), std::string::npos);
}
