/*
 * Runs whole tests from the main window: a drive is added or a file size set, the start button is
 * clicked, and a script works the dialogs that follow. The last step of a script waits for a
 * condition that shows how far the run has come, then copies what the dialog shows into local
 * variables and closes it. The checks come after the click has returned, when those dialogs are
 * gone. For the two timed runs the save dialog is replaced by a function that records the question
 * and names a file in a test folder.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkListedDrives.h"
#include "dialogs/rkLogicRecordingCheck.h"
#include "dialogs/rkLogicTestResult.h"
#include "drives/rkTestMode.h"
#include "platform/rkPlatformWin32_win32.h"
#include "rkWin32TestSupport.h"
#include "runs/rkThroughputRun.h"
#include "support/rkTestFolder.h"
#include "win32/rkWin32FileDialog.h"
#include "win32/rkWin32MainWindow.h"

namespace fs = std::filesystem;

namespace {

namespace ids = rkIds::mainWindow;

// The column count defaults to that of the throughput list; the recording check's list passes its
// own.
std::vector<std::string> rowOf(HWND list, int row, int columns = rkThroughputRun::kColumns)
{
    std::vector<std::string> cells;
    for (int column = 0; column < columns; ++column) cells.push_back(rkWin32CellText(list, row, column));
    return cells;
}

}  // namespace

// A write test of one drive: the validation runs its worker and ends by itself, the test ticks
// once, and the end timer (fired by the test rather than after a minute) ends it.
TEST(rkWin32TestRuns, AThroughputTestValidatesRunsAndEndsOnItsEndTimer)
{
    // Declared before the window, so drives and answers are there when it is constructed and
    // outlast it.
    rkListedDrives drives(1);
    rkWin32Answers answers;
    rkWin32MainWindow window;
    const HWND main = window.create(nullptr, true);
    ASSERT_NE(main, nullptr);
    rkWin32Script script;
    script.then("Drive Configuration", [](HWND dialog) {
        // Only the bitrate is changed; the rest stays as the dialog offers it. So low a rate asks
        // little of the disk, and the "OK" expected below depends on the disk keeping up.
        SetDlgItemTextW(dialog, rkIds::driveConfig::kBitrate, L"32");
        rkWin32Click(dialog, rkIds::kOk);
    });
    rkWin32Click(main, ids::kAddDrive);
    // Fatal, since the run below needs this drive.
    ASSERT_EQ(window.plan().configCount(), 1u);
    // CB_SETCURSEL returns the index it has selected, or CB_ERR, so comparing with 0 also proves
    // that the entry exists.
    ASSERT_EQ(SendDlgItemMessageW(main, ids::kModeList, CB_SETCURSEL, 0, 0), 0);

    // Filled by the script step while the dialog is open, because its controls cannot be read
    // after it has closed.
    std::vector<std::string> row;
    std::vector<int> columnWidths;
    std::string status;
    std::string result;
    std::string button;
    // "Save Report..." writes the page only once the test has ended.
    rkTestFolder reports;
    const fs::path page = reports.path() / "report.html";
    std::vector<rkSaveFileQuestion> saveFilesAsked;
    // Stands in for the save dialog, which would otherwise wait for a user. It answers with the
    // page's path, as if that had been chosen, and keeps the question for the checks below.
    rkWin32SetSaveFileFunction([&](HWND, const rkSaveFileQuestion& question) {
        saveFilesAsked.push_back(question);
        return page.wstring();
    });
    // Starts as true so that the check fails if the step never runs.
    bool savedWhileRunning = true;
    script.then(
        "Test Result",
        [&](HWND dialog) {
            // Sent to the dialog as a command and not as a click on the button, so it reaches the
            // dialog even if the button is disabled. The test is still running here, and no page
            // may appear.
            SendMessageW(dialog, WM_COMMAND, rkIds::testResult::kSaveReport, 0);
            savedWhileRunning = fs::exists(page);
            // The end timer's message is sent by hand and handled before the call returns, so the
            // second save request already finds the test ended.
            SendMessageW(dialog, WM_TIMER, rkIds::testResult::kEndTimer, 0);
            SendMessageW(dialog, WM_COMMAND, rkIds::testResult::kSaveReport, 0);
            const HWND list = GetDlgItem(dialog, rkIds::testResult::kRateList);
            row = rowOf(list, 0);
            for (int column = 0; column < rkThroughputRun::kColumns; ++column)
                columnWidths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)));
            status = rkWin32ItemText(dialog, rkIds::testResult::kStatus);
            result = rkWin32ItemText(dialog, rkIds::testResult::kResult);
            button = rkWin32ItemText(dialog, rkIds::kCancel);
            rkWin32Click(dialog, rkIds::kCancel);
        },
        [](HWND dialog) {
            // After the first tick: the progress line is written and the rate list holds the drive.
            return !rkWin32ItemText(dialog, rkIds::testResult::kProgress).empty() &&
                   rkWin32RowCount(GetDlgItem(dialog, rkIds::testResult::kRateList)) == 1;
        });
    rkWin32Click(main, ids::kStartThroughputTest);
    EXPECT_TRUE(script.finished());
    // The function refers to local variables of this test, so it is taken out before they go, and
    // before the first ASSERT below, which may leave the test early.
    rkWin32SetSaveFileFunction({});
    EXPECT_FALSE(savedWhileRunning);
    // Two save requests but one question: the request made during the run did not get as far as
    // asking for a file.
    ASSERT_EQ(saveFilesAsked.size(), 1u) << "asked only once the test has ended";
    EXPECT_EQ(saveFilesAsked[0].caption, "Save Report");
    ASSERT_TRUE(fs::exists(page)) << "the finished test's page is saved";
    const std::vector<std::uint8_t> bytes = readWholeFile(page);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Throughput OK"), std::string::npos);
    EXPECT_NE(text.find("<svg"), std::string::npos) << "with the drive's chart";

    // Fatal, because the cells are read by fixed index from here on.
    ASSERT_EQ(row.size(), static_cast<std::size_t>(rkThroughputRun::kColumns));
    EXPECT_EQ(row[0], "1");
    EXPECT_EQ(row[1], drives.root(0));
    EXPECT_EQ(row[5], "OK");
    // A write test measures no reading.
    for (int column = 7; column < rkThroughputRun::kColumns; ++column)
        EXPECT_EQ(row[static_cast<std::size_t>(column)], "--");
    // The widths in the table are a lower limit; a column may be wider than that.
    for (int column = 0; column < rkThroughputRun::kColumns; ++column)
        EXPECT_GE(columnWidths[static_cast<std::size_t>(column)],
                  rkLogicTestResult::columnWidths()[static_cast<std::size_t>(column)]);
    EXPECT_EQ(status, "Processing Complete");
    EXPECT_EQ(result, "Throughput OK");
    EXPECT_EQ(button, "Close");
    // The one message is that of the finished test. Closing the dialog afterwards asks nothing,
    // unlike stopping a test that still runs.
    EXPECT_EQ(answers.shown(), std::vector<std::string>{"Sucess: Test Complete"});
    // Closing the result dialog leaves the main window open, so it has no result yet.
    EXPECT_FALSE(window.result().has_value());
}

// "Recording Check" in the mode list: the validation runs, then the check's own dialog records the
// cameras, ticks once, asks before Stop Test and is ended by its end timer; its page is the
// recording check's.
TEST(rkWin32TestRuns, ARecordingCheckValidatesRecordsAndEndsOnItsEndTimer)
{
    namespace check = rkIds::recordingCheck;
    rkListedDrives drives(1);
    rkWin32Answers answers;
    rkWin32MainWindow window;
    const HWND main = window.create(nullptr, true);
    ASSERT_NE(main, nullptr);
    rkWin32Script script;
    script.then("Drive Configuration", [](HWND dialog) {
        SetDlgItemTextW(dialog, rkIds::driveConfig::kCameraCount, L"2");
        SetDlgItemTextW(dialog, rkIds::driveConfig::kBitrate, L"256");
        rkWin32Click(dialog, rkIds::kOk);
    });
    rkWin32Click(main, ids::kAddDrive);
    ASSERT_EQ(window.plan().configCount(), 1u);
    ASSERT_EQ(SendDlgItemMessageW(main, ids::kModeList, CB_GETCOUNT, 0, 0), 4);
    // Index 3 is the last of the four modes. It decides that the same start button opens the
    // recording check and not the throughput test.
    ASSERT_EQ(SendDlgItemMessageW(main, ids::kModeList, CB_SETCURSEL, 3, 0), 3);

    std::vector<std::string> headings, row;
    std::string runningAfterNo, status, result, button;
    rkTestFolder reports;
    const fs::path page = reports.path() / "check.html";
    std::vector<rkSaveFileQuestion> saveFilesAsked;
    rkWin32SetSaveFileFunction([&](HWND, const rkSaveFileQuestion& question) {
        saveFilesAsked.push_back(question);
        return page.wstring();
    });
    bool savedWhileRunning = true;
    script.then(
        "Recording Check",
        [&](HWND dialog) {
            SendMessageW(dialog, WM_COMMAND, check::kSaveReport, 0);
            savedWhileRunning = fs::exists(page);
            // Stop Test asks; No goes on recording.
            answers.answer(IDNO);
            // The same button stops the check while it runs and closes the dialog afterwards, so
            // its text tells which state the dialog is in.
            rkWin32Click(dialog, rkIds::kCancel);
            runningAfterNo = rkWin32ItemText(dialog, rkIds::kCancel);
            // After the refused stop it is the timer that ends the check, which is why the
            // completion message still follows.
            SendMessageW(dialog, WM_TIMER, check::kEndTimer, 0);
            SendMessageW(dialog, WM_COMMAND, check::kSaveReport, 0);
            const HWND list = GetDlgItem(dialog, check::kFrameList);
            // The cells are read after the end timer, so they hold the final figures and not those
            // of the first tick.
            row = rowOf(list, 0, rkLogicRecordingCheck::kColumns);
            for (int column = 0; column < rkLogicRecordingCheck::kColumns; ++column) {
                wchar_t text[64] = {};
                LVCOLUMNW item{};
                // The list copies the heading into the caller's buffer: the mask asks for the text
                // alone, and cchTextMax keeps it within 64 characters including the closing zero.
                item.mask = LVCF_TEXT;
                item.pszText = text;
                item.cchTextMax = static_cast<int>(std::size(text));
                SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&item));
                // Converted to UTF-8 so that it can be compared with the headings the logic keeps
                // as narrow strings.
                headings.push_back(rkPlatformWin32::utf8(text));
            }
            status = rkWin32ItemText(dialog, check::kStatus);
            result = rkWin32ItemText(dialog, check::kResult);
            button = rkWin32ItemText(dialog, rkIds::kCancel);
            rkWin32Click(dialog, rkIds::kCancel);
        },
        [](HWND dialog) {
            // True after the first tick, when the progress line has been written and the drive has
            // its row. Acting earlier would find no row to read.
            return !rkWin32ItemText(dialog, check::kProgress).empty() &&
                   rkWin32RowCount(GetDlgItem(dialog, check::kFrameList)) == 1;
        });
    rkWin32Click(main, ids::kStartThroughputTest);
    EXPECT_TRUE(script.finished());
    // Taken out here for the same reason as in the throughput test: it refers to locals, and an
    // ASSERT follows.
    rkWin32SetSaveFileFunction({});
    EXPECT_FALSE(savedWhileRunning);
    EXPECT_EQ(runningAfterNo, "Stop Test");
    ASSERT_EQ(saveFilesAsked.size(), 1u) << "asked only once the check has ended";
    // A search that may match only at position 0 tests for a prefix; the rest of the suggested
    // name is left open.
    EXPECT_EQ(saveFilesAsked[0].suggestedName.rfind("recording-report-", 0), 0u) << saveFilesAsked[0].suggestedName;
    ASSERT_TRUE(fs::exists(page));
    const std::vector<std::uint8_t> bytes = readWholeFile(page);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Recording Check Report"), std::string::npos);
    EXPECT_NE(text.find("Recording OK"), std::string::npos);

    // Copied into a vector so that both sides of the comparison have the same type.
    std::vector<std::string> expectedHeadings(rkLogicRecordingCheck::columnHeadings().begin(),
                                              rkLogicRecordingCheck::columnHeadings().end());
    EXPECT_EQ(headings, expectedHeadings);
    ASSERT_EQ(row.size(), static_cast<std::size_t>(rkLogicRecordingCheck::kColumns));
    EXPECT_EQ(row[0], "1");
    EXPECT_EQ(row[1], drives.root(0));
    EXPECT_EQ(row[rkLogicRecordingCheck::kResultColumn], "OK");
    EXPECT_EQ(status, "Processing Complete");
    EXPECT_EQ(result, "Recording OK");
    EXPECT_EQ(button, "Close");
    const std::string stop =
        "Confirmation: The test is not completed yet. This will end the test.\nDo you want to continue?";
    // The order counts: first the question that was answered with No, then the message of the
    // finished check. Closing adds no third entry.
    EXPECT_EQ(answers.shown(), (std::vector<std::string>{stop, "Sucess: Test Complete"}));
    EXPECT_FALSE(window.result().has_value());
}

TEST(rkWin32TestRuns, AFileCopyRunsItsWorkerToTheEndAndShowsTheFigures)
{
    // Two drives, because the copy goes from the one selected as source to the one selected as
    // destination, and with two these differ from the start.
    rkListedDrives drives(2);
    rkWin32Answers answers;
    rkWin32MainWindow window;
    const HWND main = window.create(nullptr, true);
    ASSERT_NE(main, nullptr);
    // One megabyte in place of the default size, so that the real copy is soon over.
    SetDlgItemTextW(main, ids::kFileSize, L"1");

    std::string finish;
    std::string time;
    std::string rate;
    rkWin32Script script;
    // No timer is sent here: the step waits until the button reads "Close", so the worker has
    // copied to the end before the figures are read.
    script.then(
        "Test Result",
        [&](HWND dialog) {
            finish = rkWin32ItemText(dialog, rkIds::fileCopy::kFinish);
            time = rkWin32ItemText(dialog, rkIds::fileCopy::kTime);
            rate = rkWin32ItemText(dialog, rkIds::fileCopy::kRate);
            rkWin32Click(dialog, rkIds::kCancel);
        },
        [](HWND dialog) { return rkWin32ItemText(dialog, rkIds::kCancel) == "Close"; });
    rkWin32Click(main, ids::kStartFileCopyTest);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(finish, "Test finished");
    // Time and rate differ from run to run, so only the fixed start of each line is compared, and
    // the line itself is printed on a failure.
    EXPECT_EQ(time.rfind("File copy time = ", 0), 0u) << time;
    EXPECT_EQ(rate.rfind("Data transfer rate = ", 0), 0u) << rate;
    // Unlike the two timed runs, a finished copy puts up no message, and closing its dialog asks
    // nothing.
    EXPECT_TRUE(answers.asked.empty());
}
