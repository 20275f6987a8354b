/*
 * Runs the file copy logic with its worker on temporary folders and checks the lines shown, the
 * files left behind and how the dialog closes. The worker's texts reach the view while a test
 * waits in deliverUntil(), so each test waits for a condition before it reads them. A finished
 * copy closes without a question; a running or failed one asks first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkLogicFileCopy.h"
#include "rkRecordingView.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

namespace ids = rkIds::fileCopy;

// The order fixes the indexes used on lines(): 4 is the copy line, 7 the time and 8 the rate.
const std::vector<int> kLines = {ids::kHeader,     ids::kDiskSpace, ids::kDiskSpaceDetail,
                                 ids::kSourceFile, ids::kCopy,      ids::kFinish,
                                 ids::kResult,     ids::kTime,      ids::kRate};
const std::string kQuestion = "Confirmation: This will stop the test.\nDo you want to continue?";

// Only builds the path; whether the file exists is for the tests to ask.
fs::path testFile(const rkTestFolder& drive, const char* name)
{
    return drive.path() / "KorvelRecordingTest" / name;
}

// A file copy test over a recording view, opened and shown as the main window does.
struct Copy {
    // The pauses are cut to 10 ms so that a run to the end takes little time; a test that needs
    // the worker to be caught asleep passes its own.
    Copy(const std::string& source, const std::string& destination, rkFileCopyPauses pauses = {10ms})
        : logic(std::make_unique<rkLogicFileCopy>(view, view.poster(), source, destination, 1, pauses))
    {
        view.attach(*logic);
        logic->onInit();
        logic->onShown();
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        for (int id : kLines) texts.push_back(view.text(id));
        return texts;
    }
    // The button turns to Close after success and failure alike, so one condition serves both.
    bool ended() const { return view.text(rkIds::kCancel) == "Close"; }

    rkRecordingView view;
    // Held by pointer so that a test can destroy the logic, and with it the worker, while the rest
    // stays in place.
    std::unique_ptr<rkLogicFileCopy> logic;
};

}  // namespace

TEST(rkLogicFileCopy, ACopyEndsWithItsTimeAndRateAndClosesWithoutAQuestion)
{
    rkTestFolder source, destination;
    Copy copy(source.root(), destination.root());
    ASSERT_TRUE(copy.view.deliverUntil([&] { return copy.ended(); }));
    const std::vector<std::string> lines = copy.lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"Processing for File Copy test.", "Checking disk space",
                                        "Disk space check successful", "Creating source file. Created."}));
    const std::string stamp = R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)";
    // Times and rates vary from run to run, so the last lines are matched by their form, while the
    // first four are compared word for word.
    EXPECT_TRUE(std::regex_match(
        lines[4], std::regex("Copying file\\. Copied\\n\\(Start time - " + stamp + ", End time - " + stamp + "\\)")))
        << lines[4];
    EXPECT_EQ(lines[5], "Test finished");
    EXPECT_EQ(lines[6], "Results: " + source.root() + " to " + destination.root()) << "the result names both drives";
    EXPECT_TRUE(std::regex_match(lines[7], std::regex(R"(File copy time = -?\d+ Milli-seconds)"))) << lines[7];
    EXPECT_TRUE(std::regex_match(lines[8], std::regex(R"(Data transfer rate = \d+\.\d{3} MB / s)"))) << lines[8];
    // 1 << 20 is 1048576 bytes; a copy cut short would fail here.
    EXPECT_EQ(fs::file_size(testFile(destination, "destFile.vft")), std::uintmax_t(1) << 20);

    copy.logic->onCommand(rkIds::kCancel);
    EXPECT_EQ(copy.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
    EXPECT_TRUE(copy.view.asked.empty());
}

TEST(rkLogicFileCopy, ADriveWithoutSpaceEndsTheTestAndCloseStillAsks)
{
    struct Case {
        bool sourceMissing;
        const char* detail;
    };
    for (const Case& c : {Case{true, "Insufficient disk space on source Drive"},
                          Case{false, "Insufficient disk space on destination Drive"}}) {
        rkTestFolder drive;
        // A root that does not exist has no free space at all.
        const std::string missing = "/no/such/drive/";
        // One root exists and the other does not, so the detail line has to name the side that is
        // short.
        Copy copy(c.sourceMissing ? missing : drive.root(), c.sourceMissing ? drive.root() : missing);
        ASSERT_TRUE(copy.view.deliverUntil([&] { return copy.ended(); }));
        EXPECT_EQ(copy.lines(),
                  (std::vector<std::string>{"Processing for File Copy test", "Checking disk space", c.detail, "", "",
                                            "Unable to copy the file. Please try again", "", "", ""}));
        // Sent without an answer set, which leaves the dialog open; only the yes below closes it.
        copy.logic->onCommand(rkIds::kCancel);
        EXPECT_TRUE(copy.view.isOpen());
        copy.view.answer(rkAnswer::yes);
        copy.logic->onCommand(rkIds::kCancel);
        EXPECT_EQ(copy.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
        EXPECT_EQ(copy.view.shown(), (std::vector<std::string>{kQuestion, kQuestion}));
        // When the destination is missing, drive is the source, so this shows that both space
        // checks come before the source file is written.
        EXPECT_FALSE(fs::exists(testFile(drive, "sourceFile.vft")));
    }
}

TEST(rkLogicFileCopy, EscWhileTheWorkerRunsAsksAndOnlyYesStopsTheTest)
{
    for (const rkAnswer answer : {rkAnswer::no, rkAnswer::yes}) {
        // Declared before copy, so the folders are destroyed only after the logic and its worker
        // are gone.
        rkTestFolder source, destination;
        // The product's own pauses: the question comes while the worker sleeps after its start.
        Copy copy(source.root(), destination.root(), rkFileCopyPauses{});
        // A header that is no longer empty shows that the worker has begun, so the command really
        // meets a running test.
        ASSERT_TRUE(copy.view.deliverUntil([&] { return !copy.view.text(ids::kHeader).empty(); }));
        copy.view.answer(answer);
        copy.logic->onCommand(rkIds::kCancel);
        EXPECT_EQ(copy.view.shown(), std::vector<std::string>{kQuestion});
        if (answer == rkAnswer::no) {
            EXPECT_TRUE(copy.view.isOpen());
            ASSERT_TRUE(copy.view.deliverUntil([&] { return copy.ended(); }));
            EXPECT_EQ(copy.view.text(ids::kFinish), "Test finished");
            // The test has finished by now, so this closes without a question and the count of one
            // below holds for both answers.
            copy.logic->onCommand(rkIds::kCancel);
        }
        EXPECT_EQ(copy.view.closed, std::vector<rkDialogResult>{rkDialogResult::cancel});
        EXPECT_EQ(copy.view.asked.size(), 1u);
        // Done by hand, because the logic would otherwise live to the end of the loop body and the
        // check below could run beside a worker still copying.
        copy.logic.reset();
        // Destruction stopped the worker before it reached the files.
        EXPECT_EQ(fs::exists(testFile(destination, "destFile.vft")), answer == rkAnswer::no);
    }
}
