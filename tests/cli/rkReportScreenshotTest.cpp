#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/rkTestFolder.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

// Debian's chromium package, wherever PATH finds it; empty when it is not installed.
std::string chromiumPath()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / "chromium";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

}  // namespace

// A real report of a short write-and-read test, rendered by headless Chromium as a person would
// open it (a picture of the page) and print it (a PDF). Both are kept in the build's screenshot
// folder, beside the page itself, for a look.
TEST(rkReportScreenshot, ARealReportRendersOnScreenAndPrintsOnA4)
{
    const std::string chromium = chromiumPath();
    if (chromium.empty()) GTEST_SKIP() << "needs Debian's chromium package to render the page";
    const fs::path folder = KORVEL_SCREENSHOT_DIR;
    fs::create_directories(folder);
    const fs::path page = folder / "throughput-report.html";
    const fs::path picture = folder / "throughput-report.png";
    const fs::path print = folder / "throughput-report.pdf";
    for (const auto& old : {page, picture, print}) fs::remove(old);

    rkTestFolder drives, profile;
    const fs::path recorder = drives.path() / "video1";
    const fs::path archive = drives.path() / "archive <2> & more";
    const fs::path spare = drives.path() / "spare";
    for (const auto& drive : {recorder, archive, spare}) fs::create_directory(drive);
    rkTestProcess test({KORVEL_STT_BINARY, "throughput", "--drive", recorder.string() + ",cameras=16,bitrate=4096", "--drive",
                        archive.string() + ",cameras=4,bitrate=2048", "--drive", spare.string() + ",ignore", "--mode", "both",
                        "--seconds", "8", "--report", page.string()});
    ASSERT_EQ(test.wait(), 0) << test.out() << test.err();

    const std::string url = "file://" + page.string();
    const std::vector<std::string> common = {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                                             "--user-data-dir=" + profile.path().string()};
    std::vector<std::string> shoot = common;
    shoot.insert(shoot.end(), {"--window-size=820,2400", "--screenshot=" + picture.string(), url});
    rkTestProcess screenshot(shoot);
    ASSERT_EQ(screenshot.wait(), 0) << screenshot.err();
    std::vector<std::string> printing = common;
    printing.insert(printing.end(), {"--no-pdf-header-footer", "--print-to-pdf=" + print.string(), url});
    rkTestProcess printed(printing);
    ASSERT_EQ(printed.wait(), 0) << printed.err();

    const std::vector<std::uint8_t> png = readWholeFile(picture);
    ASSERT_GT(png.size(), 24u) << picture;
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(bigEndian(png, 16), 820u);
    EXPECT_EQ(bigEndian(png, 20), 2400u);
    // A page of text, tables and charts compresses far less than an empty one.
    EXPECT_GT(png.size(), 50000u) << "the picture is next to blank";

    // Every page of the print is A4 (595 x 842 points), as the page's @page rule asks.
    const std::vector<std::uint8_t> pdfBytes = readWholeFile(print);
    const std::string pdf(pdfBytes.begin(), pdfBytes.end());
    const std::regex mediaBox(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
    int pages = 0;
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), mediaBox); it != std::sregex_iterator(); ++it) {
        ++pages;
        EXPECT_NEAR(std::stod((*it)[1]), 595.3, 1.0) << it->str();
        EXPECT_NEAR(std::stod((*it)[2]), 841.9, 1.0) << it->str();
    }
    EXPECT_GE(pages, 2) << "two drives with two charts each fill more than one page";
}
