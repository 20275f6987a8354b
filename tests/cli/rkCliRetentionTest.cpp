#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/rkHtmlPage.h"
#include "support/rkTestFolder.h"
#include "support/rkTestMount.h"
#include "support/rkTestProcess.h"

namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// A drive of 3000 MB (3145728000 bytes) holds 998244352 bytes above the reserve: 2.888 days of
// one camera at 32 kbps (345600000 bytes a day). The retention verdict stands beside the
// throughput verdict in the text, the JSON and the page, and a drive short of its days fails the
// run even where its throughput is fine.
TEST(rkCliRetention, TheVerdictAndFiguresReachEveryReportAndAShortDriveExitsOne)
{
    struct Case {
        const char* command;
        const char* days;
        int exitCode;
        const char* verdict;
        double heldDays;
    };
    const Case cases[] = {
        {"throughput", "2", 0, "Retention OK", 2.8},
        {"throughput", "3", 1, "Retention short: holds 2.8 of 3 days", 2.8},
        {"record", "2", 0, "Retention OK", 2.8},
        {"record", "3", 1, "Retention short: holds 2.8 of 3 days", 2.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " days=" + c.days);
        rkTestMount drive("size=3000m");
        if (!drive.available()) GTEST_SKIP() << "needs root to mount a file system of a known size";
        rkTestFolder reports;
        const fs::path json = reports.path() / "run.json", page = reports.path() / "run.html";
        const rkCliResult result = runCli({c.command, "--drive", drive.root() + ",bitrate=32,days=" + c.days,
                                           "--seconds", "1", "--json", json.string(), "--report", page.string()});
        ASSERT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        const std::string line = "Retention on " + drive.root() + ": " + c.verdict + " (" + c.days + " days need " +
                                 (std::string(c.days) == "2" ? "0.691 GB (0.001 TB)" : "1.037 GB (0.001 TB)") +
                                 "; the drive holds 2.8 days (3.146 GB less the 2048 MB reserve))\n";
        EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;

        const nlohmann::json report = nlohmann::json::parse(contentOf(json));
        ASSERT_EQ(report["retention"].size(), 1u) << report.dump(1);
        const auto& retention = report["retention"][0];
        EXPECT_EQ(retention["drive"], drive.root());
        EXPECT_EQ(retention["days"], std::stoi(c.days));
        EXPECT_DOUBLE_EQ(retention["neededGB"].get<double>(), 0.3456 * std::stoi(c.days));
        EXPECT_DOUBLE_EQ(retention["driveGB"].get<double>(), 3.145728);
        EXPECT_DOUBLE_EQ(retention["heldDays"].get<double>(), c.heldDays);
        EXPECT_EQ(retention["verdict"], c.verdict);

        const rkHtmlPage html(contentOf(page));
        ASSERT_TRUE(html.wellFormed()) << html.error();
        EXPECT_EQ(html.text("//h:table[@class='retention']//h:td[@class='result']"), c.verdict);
        EXPECT_EQ(html.text("//h:table[@class='retention']//h:td[@class='number held']"), "2.8");
    }
}

// Without days the reports carry no retention and the run is judged on its throughput alone.
TEST(rkCliRetention, APlanWithoutDaysTellsNoRetention)
{
    rkTestFolder drive;
    const rkCliResult result =
        runCli({"throughput", "--drive", drive.root() + ",bitrate=32", "--seconds", "1", "--json", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("Retention"), std::string::npos) << result.err;
    EXPECT_FALSE(nlohmann::json::parse(result.out).contains("retention"));
}
