/*
 * Feeds report codes and hand-filled results straight into the lines object, with no worker and no
 * disk, and compares the texts it holds afterwards. Each call of apply takes a code, the results
 * and the file size in MB, and returns false for the codes that change nothing. The texts persist
 * between calls, so a test that walks through several stages keeps one object.
 */
#include "runs/rkFileCopyLines.h"

#include <gtest/gtest.h>

#include "runs/rkFileCopyWorker.h"

using L = rkFileCopyLines;

TEST(rkFileCopyLines, ASuccessfulCopyShowsTimesDurationAndRate)
{
    rkFileCopyWorker::Results r;
    // The third field is the day of the week, which the texts leave out: 05/04/2016 comes from the
    // fields around it.
    r.copyStartTime = {2016, 4, 2, 5, 9, 3, 7, 0};
    r.copyEndTime = {2016, 4, 2, 5, 9, 3, 15, 0};
    r.copyStartMs = 1000500;
    // The two values lie 8000 ms apart, and 1024 MB in 8 s give the 128.000 MB / s expected below.
    r.copyEndMs = 1008500;

    L lines;
    r.stage = 4;
    ASSERT_TRUE(lines.apply(100, r, 1024));
    EXPECT_EQ(lines.text[L::copy], "Copying file (Start time - 05/04/2016 09:03:07)...");
    EXPECT_FALSE(lines.ended);

    r.stage = 5;
    ASSERT_TRUE(lines.apply(100, r, 1024));
    EXPECT_EQ(lines.text[L::header], "Processing for File Copy test.");
    EXPECT_EQ(lines.text[L::copy],
              "Copying file. Copied\n(Start time - 05/04/2016 09:03:07, End time - 05/04/2016 09:03:15)");
    EXPECT_EQ(lines.text[L::result], "Results");
    EXPECT_EQ(lines.text[L::time], "File copy time = 8000 Milli-seconds");
    EXPECT_EQ(lines.text[L::rate], "Data transfer rate = 128.000 MB / s");
    EXPECT_TRUE(lines.ended);
}

TEST(rkFileCopyLines, FailureReportsShowTheirLineAndTheRetryHint)
{
    const std::tuple<int, L::Line, const char*> cases[] = {
        {101, L::diskSpaceDetail, "Insufficient disk space on source Drive"},
        {102, L::diskSpaceDetail, "Insufficient disk space on destination Drive"},
        {103, L::sourceFile, "Error - Unable to create source directory"},
        {104, L::sourceFile, "Error - Unable to create source file"},
        {105, L::sourceFile, "Error - Unable to create destination directory"},
        {106, L::copy, "Error - unable to copy file"},
    };
    for (const auto& [code, line, text] : cases) {
        // The stage keeps its default here, so the failure code alone picks the line.
        rkFileCopyWorker::Results r;
        L lines;
        ASSERT_TRUE(lines.apply(code, r, 1));
        EXPECT_EQ(lines.text[line], text) << code;
        EXPECT_EQ(lines.text[L::header], "Processing for File Copy test");
        EXPECT_EQ(lines.text[L::finish], "Unable to copy the file. Please try again");
        EXPECT_EQ(lines.text[L::diskSpace], "Checking disk space");
        EXPECT_TRUE(lines.ended);
    }
}

TEST(rkFileCopyLines, AnExceptionKeepsTheCopyLineAndOtherCodesChangeNothing)
{
    rkFileCopyWorker::Results r;
    L lines;
    r.stage = 4;
    lines.apply(100, r, 1);
    // A copy, since a reference would follow the very change the comparison below has to detect.
    const std::string copyLine = lines.text[L::copy];
    ASSERT_TRUE(lines.apply(107, r, 1));
    EXPECT_EQ(lines.text[L::copy], copyLine);
    EXPECT_EQ(lines.text[L::diskSpace], "");
    const auto before = lines.text;
    EXPECT_FALSE(lines.apply(99, r, 1));
    EXPECT_FALSE(lines.apply(109, r, 1));
    EXPECT_EQ(lines.text, before);
}
