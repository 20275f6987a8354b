/*
 * Checks how throughput rows become text: padded columns for a reader, tab-separated lines for a
 * script and one verdict line for each direction. Each test builds rows in memory, passes them to
 * one rkCliRows function and compares the returned lines, so no drive is touched. The drive names
 * carry multi-byte characters, tabs, newlines and escape sequences, which must come out as visible
 * escapes without shifting a column.
 */
#include "cli/rkCliRows.h"

#include <gtest/gtest.h>

#include "cli/rkCliUtf8.h"

namespace {

// The third cell, such as "mark2" for row 2, is unique to its row, so finding it in a printed line
// tells where that column begins. The remaining cells hold "--".
rkThroughputRun::Row rowOf(int srNo, const std::string& drive)
{
    rkThroughputRun::Row row;
    row.srNo = srNo;
    row.drive = drive;
    row.columns.fill("--");
    row.columns[0] = std::to_string(srNo);
    row.columns[1] = drive;
    row.columns[2] = "mark" + std::to_string(srNo);
    return row;
}

}  // namespace

// Each line's third column begins at the same character, whatever bytes the drives' names take.
TEST(rkCliRows, ColumnsLineUpByCharactersWhateverTheNames)
{
    struct Case {
        std::vector<std::string> drives;
        const char* why;
    };
    const Case cases[] = {
        {{"/mnt/kam\xc3\xa9ra/", "/mnt/kamera/"}, "é takes two bytes and one place"},
        {{"/mnt/\xe6\x97\xa5/", "/mnt/x/"}, "three bytes, one character"},
        {{"/mnt/a\tb/", "/mnt/ab/"}, "a tab widened to its escape"},
        {{"/mnt/\x1b[2J/", "/mnt/kam\xc3\xa9ra/", "/"}, "an escape sequence next to é"},
        {{"/mnt/a-drive-name-longer-than-its-heading/", "/"}, "plain"},
    };
    for (const Case& c : cases) {
        std::vector<rkThroughputRun::Row> rows;
        for (const auto& drive : c.drives) rows.push_back(rowOf(static_cast<int>(rows.size()) + 1, drive));
        const auto lines = rkCliRows::aligned(rows);
        ASSERT_EQ(lines.size(), rows.size() + 1) << c.why;
        // Counts characters, not bytes, before the cell: "é" adds two bytes but one place, so byte
        // offsets would differ between lines that look aligned.
        const auto columnAt = [](const std::string& line, const std::string& cell) {
            const std::size_t at = line.find(cell);
            return at == std::string::npos ? std::string::npos : rkCliUtf8::characterCount(line.substr(0, at));
        };
        // The heading sets the column for every row. It must be found first, or a missing heading
        // and a missing mark would both give npos and compare equal.
        const std::size_t expected = columnAt(lines[0], "Expected Write");
        ASSERT_NE(expected, std::string::npos);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(columnAt(lines[i + 1], rows[i].columns[2]), expected) << c.why << "\n"
                                                                            << lines[0] << "\n"
                                                                            << lines[i + 1];
            EXPECT_EQ(lines[i + 1].find('\x1b'), std::string::npos) << c.why;
            EXPECT_EQ(lines[i + 1].find('\t'), std::string::npos) << c.why;
        }
    }
}

TEST(rkCliRows, EveryLineForAScriptHoldsTenColumnsAndNoControl)
{
    // The last name is split into two literals because a hex escape takes every hex digit that
    // follows, so "\x9b1" would be read as one value.
    const std::vector<rkThroughputRun::Row> rows = {rowOf(1, "/mnt/a\tb\nc/"), rowOf(2, "/mnt/\x1b]0;x\x07/"),
                                                    rowOf(3,
                                                          "/mnt/\xc2\x9b"
                                                          "1m/")};
    const auto lines = rkCliRows::tabSeparated(rows);
    // One line per row with no heading, unlike the aligned form.
    ASSERT_EQ(lines.size(), 3u);
    const char* const starts[] = {"1\t/mnt/a\\tb\\nc/\tmark1\t", "2\t/mnt/\\x1b]0;x\\x07/\tmark2\t",
                                  "3\t/mnt/\\xc2\\x9b1m/\tmark3\t"};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(starts[i], 0), 0u) << lines[i];
    for (const auto& line : lines) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), rkThroughputRun::kColumns - 1) << line;
        // The cast keeps bytes from 0x80 up from comparing as negative where char is signed.
        for (const char c : line) EXPECT_TRUE(c == '\t' || static_cast<unsigned char>(c) >= 0x20) << line;
    }
}

TEST(rkCliRows, VerdictLinesEscapeTheDriveAndTheReason)
{
    rkThroughputRun::Row row = rowOf(1, "/mnt/\x1b[31m/");
    row.expectedMBps = 2.5;
    // The figures differ from each other, so a swapped field shows: 2.0 is printed as the average
    // and 0.5 as the sustained rate, while 1.0 is not printed.
    row.write = {true, 1.0, 2.0, false, 0.5, "write failed: \x1b[0m", true};
    row.read = {true, 3.0, 4.0, true, 3.5, ""};
    const auto lines = rkCliRows::verdicts({row});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Write on /mnt/\\x1b[31m/: Problem (write failed: \\x1b[0m); need 2.500 MB/s, average 2.000 MB/s, "
              "sustained 0.500 MB/s");
    EXPECT_EQ(lines[1], "Read on /mnt/\\x1b[31m/: OK; need 2.500 MB/s, average 4.000 MB/s, sustained 3.500 MB/s");
}
