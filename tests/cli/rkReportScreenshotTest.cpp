#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "drives/rkStorageSpace.h"
#include "drives/rkTestMode.h"
#include "reports/rkReportHtml.h"
#include "runs/rkRunRecord.h"
#include "support/rkHtmlPage.h"
#include "support/rkReportAgreement.h"
#include "support/rkTestFolder.h"
#include "support/rkTestProcess.h"
#include "support/rkTestThrottledDrive.h"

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
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

// Headless Chromium with a profile of its own, as a person opens a page (a picture of it) and
// prints it (a PDF).
class Chromium {
public:
    explicit Chromium(std::string path) : path_(std::move(path)) {}

    int screenshot(const fs::path& page, const fs::path& picture, int width, int height)
    {
        return run({"--window-size=" + std::to_string(width) + "," + std::to_string(height),
                    "--screenshot=" + picture.string(), "file://" + page.string()});
    }
    int print(const fs::path& page, const fs::path& pdf)
    {
        return run({"--no-pdf-header-footer", "--print-to-pdf=" + pdf.string(), "file://" + page.string()});
    }

private:
    int run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {
            path_,           "--headless",        "--no-sandbox",
            "--disable-gpu", "--hide-scrollbars", "--user-data-dir=" + profile_.path().string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        rkTestProcess process(command);
        const int code = process.wait();
        if (code != 0) ADD_FAILURE() << process.err();
        return code;
    }

    std::string path_;
    rkTestFolder profile_;
};

// The pages of a print: every one A4 (595 x 842 points), as the page's @page rule asks.
int a4Pages(const fs::path& print)
{
    const std::vector<std::uint8_t> pdfBytes = readWholeFile(print);
    const std::string pdf(pdfBytes.begin(), pdfBytes.end());
    const std::regex mediaBox(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
    int pages = 0;
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), mediaBox); it != std::sregex_iterator(); ++it) {
        ++pages;
        EXPECT_NEAR(std::stod((*it)[1]), 595.3, 1.0) << it->str();
        EXPECT_NEAR(std::stod((*it)[2]), 841.9, 1.0) << it->str();
    }
    return pages;
}

void expectPicture(const fs::path& picture, std::uint32_t width, std::uint32_t height)
{
    const std::vector<std::uint8_t> png = readWholeFile(picture);
    ASSERT_GT(png.size(), 24u) << picture;
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(bigEndian(png, 16), width);
    EXPECT_EQ(bigEndian(png, 20), height);
    // A page of text, tables and charts compresses far less than an empty one.
    EXPECT_GT(png.size(), 50000u) << "the picture is next to blank";
}

}  // namespace

// A real report of a short write-and-read test, rendered by headless Chromium as a person would
// open it (a picture of the page) and print it (a PDF). Both are kept in the build's screenshot
// folder, beside the page itself, for a look. Two drives print on at most two pages.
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

    rkTestFolder drives;
    const fs::path recorder = drives.path() / "video1";
    const fs::path archive = drives.path() / "archive <2> & more";
    const fs::path spare = drives.path() / "spare";
    for (const auto& drive : {recorder, archive, spare}) fs::create_directory(drive);
    rkTestProcess test({KORVEL_STT_BINARY, "throughput", "--drive", recorder.string() + ",cameras=16,bitrate=4096",
                        "--drive", archive.string() + ",cameras=4,bitrate=2048", "--drive", spare.string() + ",ignore",
                        "--mode", "both", "--seconds", "8", "--report", page.string()});
    ASSERT_EQ(test.wait(), 0) << test.out() << test.err();

    Chromium browser(chromium);
    ASSERT_EQ(browser.screenshot(page, picture, 820, 2400), 0);
    ASSERT_EQ(browser.print(page, print), 0);
    expectPicture(picture, 820, 2400);
    const int pages = a4Pages(print);
    EXPECT_GE(pages, 1);
    EXPECT_LE(pages, 2) << "two drives with two charts each";
}

// Ten drives, each written and read for ten minutes, some short of their need and one that
// failed: page breaks fall only between drives, and the whole fits on six A4 pages.
TEST(rkReportScreenshot, TenDrivesPrintOnAtMostSixPages)
{
    const std::string chromium = chromiumPath();
    if (chromium.empty()) GTEST_SKIP() << "needs Debian's chromium package to render the page";
    const fs::path folder = KORVEL_SCREENSHOT_DIR;
    fs::create_directories(folder);
    const fs::path page = folder / "throughput-report-ten-drives.html";
    const fs::path print = folder / "throughput-report-ten-drives.pdf";
    for (const auto& old : {page, print}) fs::remove(old);

    constexpr int kDrives = 10;
    constexpr std::uint32_t kSeconds = 600;
    rkTestFolder parent;
    std::vector<rkDriveConfig> plan(kDrives);
    for (int i = 0; i < kDrives; ++i) {
        const fs::path drive = parent.path() / ("recording-store-" + std::to_string(i + 1));
        fs::create_directory(drive);
        plan[i].applySettings(drive.string() + "/", 8 + 4 * i, 4096, false);
    }
    rkRunRecord record(rkTestMode::writeAndRead, 10, kSeconds);
    for (const auto& config : plan)
        record.addValidation(config.driveNameText(), 900000.0, 2048.0 + 600.0 * config.cameraCount() * 0.55);
    record.notePlan(plan);
    std::vector<rkThroughputRun::Row> judged;
    for (int i = 0; i < kDrives; ++i) {
        rkThroughputRun::Row row;
        row.srNo = i + 1;
        row.drive = plan[i].driveNameText();
        row.cameras = plan[i].cameraCount();
        row.bitrateKbps = plan[i].bitrateKbps();
        row.expectedMBps = rkStorageSpace::expectedThroughputMBps(plan[i]);
        for (rkThroughputRun::Direction* d : {&row.write, &row.read}) {
            d->measured = true;
            // Every third drive falls short of its need.
            d->averageMBps = i % 3 == 2 ? row.expectedMBps * 0.8 : 40.0 + 7.5 * i;
            d->sustainedMBps = d->averageMBps * 0.9;
            rkThroughputRun::judge(*d, row.expectedMBps,
                                   i == 4 && d == &row.write ? "Writing to the drive failed: Input/output error" : "");
        }
        judged.push_back(row);
    }
    for (std::uint32_t second = 1; second < kSeconds; ++second) {
        std::vector<rkThroughputRun::Row> rows = judged;
        for (auto& row : rows)
            for (rkThroughputRun::Direction* d : {&row.write, &row.read})
                d->currentMBps = d->averageMBps * (0.8 + 0.4 * ((second * 7) % 11) / 10.0);
        record.addSamples(rows);
    }
    record.finishRun(judged, "Processing Complete", "100% complete.",
                     "Insufficient throughput detected for one or more drives");
    writeWholeFile(page, rkReportHtml::page(record));

    Chromium browser(chromium);
    ASSERT_EQ(browser.print(page, print), 0);
    EXPECT_LE(a4Pages(print), 6);
}

// A mixed run as a customer gets it: one drive keeps up, the other (a drive throttled to 2 MB/s
// for cameras that need 2.2) falls short. The first page shows both verdicts and the reason, and
// the page, the JSON and the command line's closing lines tell the same figures to the last digit.
// Its first page is kept as a picture in the build's screenshot folder.
TEST(rkReportScreenshot, AMixedRunShowsBothVerdictsAndTheReasonOnItsFirstPage)
{
    const std::string chromium = chromiumPath();
    if (chromium.empty()) GTEST_SKIP() << "needs Debian's chromium package to render the page";
    rkTestThrottledDrive slow(3072, 2 << 20);
    if (!slow.available()) GTEST_SKIP() << slow.unavailableReason();
    const fs::path folder = KORVEL_SCREENSHOT_DIR;
    fs::create_directories(folder);
    const fs::path page = folder / "throughput-report-mixed.html";
    const fs::path json = folder / "throughput-report-mixed.json";
    const fs::path picture = folder / "throughput-report-mixed-page1.png";
    const fs::path print = folder / "throughput-report-mixed.pdf";
    for (const auto& old : {page, json, picture, print}) fs::remove(old);

    rkTestFolder drives;
    const fs::path recorder = drives.path() / "video1";
    fs::create_directory(recorder);
    rkTestProcess test({KORVEL_STT_BINARY, "throughput", "--drive", recorder.string() + ",cameras=4,bitrate=4096",
                        "--drive", slow.root() + ",cameras=2,bitrate=8192", "--mode", "write", "--seconds", "8",
                        "--json", json.string(), "--report", page.string()});
    ASSERT_EQ(test.wait(), 1) << test.out() << test.err();

    const std::vector<std::uint8_t> jsonBytes = readWholeFile(json);
    const nlohmann::json report = nlohmann::json::parse(std::string(jsonBytes.begin(), jsonBytes.end()));
    const std::vector<std::uint8_t> pageBytes = readWholeFile(page);
    const rkHtmlPage shown(std::string(pageBytes.begin(), pageBytes.end()));
    ASSERT_EQ(report["drives"].size(), 2u);
    const nlohmann::json& short_ = report["drives"][1]["write"];
    char reason[128];
    std::snprintf(reason, sizeof reason, "average %.3f MB/s below the %.3f MB/s needed",
                  short_["averageMBps"].get<double>(), report["drives"][1]["expectedMBps"].get<double>());
    EXPECT_EQ(short_["reason"], reason);
    EXPECT_EQ(shown.texts("//h:table[@class='summary']//h:td[@class='result']"),
              (std::vector<std::string>{"OK", "Problem"}));
    EXPECT_EQ(shown.texts("//h:table[@class='summary']//h:td[@class='reason']"),
              (std::vector<std::string>{"", reason}));
    EXPECT_EQ(rkPageDisagreements(shown, report), std::vector<std::string>{});
    std::vector<std::string> lines;
    std::istringstream out(test.out());
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    EXPECT_EQ(rkClosingLineDisagreements(lines, report), std::vector<std::string>{}) << test.out();

    Chromium browser(chromium);
    // An A4 sheet's proportions at the screen's 96 pixels to the inch.
    ASSERT_EQ(browser.screenshot(page, picture, 794, 1123), 0);
    expectPicture(picture, 794, 1123);
    ASSERT_EQ(browser.print(page, print), 0);
    EXPECT_LE(a4Pages(print), 2);
}
