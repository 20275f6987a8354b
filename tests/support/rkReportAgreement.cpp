#include "support/rkReportAgreement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "support/rkHtmlPage.h"

namespace {

std::string threeDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string mbps(const nlohmann::json& value)
{
    return threeDecimals(value.get<double>()) + " MB/s";
}

std::string mb(const nlohmann::json& value)
{
    return threeDecimals(value.get<double>()) + " MB";
}

// "1,2.500 2,3.000" as (second, value) texts.
std::vector<std::pair<std::string, std::string>> pointsOf(const std::string& attribute)
{
    std::vector<std::pair<std::string, std::string>> points;
    std::istringstream in(attribute);
    for (std::string pair; in >> pair;) {
        const auto comma = pair.find(',');
        points.emplace_back(pair.substr(0, comma), comma == std::string::npos ? "" : pair.substr(comma + 1));
    }
    return points;
}

void expectDirection(const rkHtmlPage& page, const void* section, const nlohmann::json& drive, const char* name)
{
    const std::string where = std::string(name) + " of " + drive["drive"].get<std::string>();
    const std::string cell = "h:table[@class='figures']//h:td[@class='";
    const auto found = page.nodes("h:section[contains(@class,'direction') and contains(@class,'" + std::string(name) + "')]", section);
    if (!drive.contains(name)) {
        EXPECT_TRUE(found.empty()) << where << " is not measured, so the page shows no section for it";
        return;
    }
    ASSERT_EQ(found.size(), 1u) << where;
    const void* direction = found[0];
    const nlohmann::json& figures = drive[name];
    EXPECT_EQ(page.text(cell + "expected']", direction), mbps(drive["expectedMBps"])) << where;
    EXPECT_EQ(page.text(cell + "current']", direction), mbps(figures["currentMBps"])) << where;
    EXPECT_EQ(page.text(cell + "average']", direction), mbps(figures["averageMBps"])) << where;
    EXPECT_EQ(page.text(cell + "sustained']", direction), mbps(figures["sustainedMBps"])) << where;
    EXPECT_EQ(page.text(cell + "result']", direction), figures["verdict"].get<std::string>()) << where;
    EXPECT_EQ(page.text("h:h3/h:span", direction), figures["verdict"].get<std::string>()) << where;
    const std::string reason = figures.contains("reason") ? rkVisibleName(figures["reason"]) : "<none>";
    EXPECT_EQ(page.text(cell + "reason']", direction), reason) << where;

    EXPECT_EQ(page.text(".//s:line[@class='expected']/@y1", direction), threeDecimals(drive["expectedMBps"])) << where;
    for (const char* line : {"current", "average"}) {
        const auto points = pointsOf(page.text(".//s:polyline[@class='" + std::string(line) + "']/@points", direction));
        const nlohmann::json& samples = figures["samples"];
        ASSERT_EQ(points.size(), samples.size()) << where << ", " << line;
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].first, std::to_string(samples[i]["second"].get<unsigned>())) << where << ", " << line << " #" << i;
            EXPECT_EQ(points[i].second, threeDecimals(samples[i][std::string(line) + "MBps"])) << where << ", " << line << " #" << i;
        }
    }
}

}  // namespace

std::string rkVisibleName(const std::string& utf8Name)
{
    std::string shown;
    for (const unsigned char c : utf8Name) {
        if (c < 0x20 || c == 0x7f) {
            const unsigned symbol = c == 0x7f ? 0x2421 : 0x2400 + c;
            shown += static_cast<char>(0xe0 | (symbol >> 12));
            shown += static_cast<char>(0x80 | ((symbol >> 6) & 0x3f));
            shown += static_cast<char>(0x80 | (symbol & 0x3f));
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

void rkExpectPageAgreesWithJson(const rkHtmlPage& page, const nlohmann::json& report)
{
    ASSERT_TRUE(page.wellFormed()) << page.error();
    const std::string result = report["result"];
    EXPECT_EQ(page.text("//h:p[@id='verdict']"), result.empty() ? report["status"].get<std::string>() : result);
    const std::string mode = report["mode"];
    EXPECT_EQ(page.text("//h:td[@class='mode']"), mode == "write" ? "Write test" : mode == "read" ? "Read test" : "Write and read test");
    const std::string duration = page.text("//h:td[@class='duration']");
    EXPECT_NE(duration.find(std::to_string(report["seconds"].get<unsigned>()) + " s"), std::string::npos) << duration;
    EXPECT_NE(duration.find(std::to_string(report["minutes"].get<unsigned>()) + " minute"), std::string::npos) << duration;
    EXPECT_EQ(page.text("//h:td[@class='status']").rfind(report["status"].get<std::string>(), 0), 0u);

    // Validation covers every configured drive, in the plan's order, as the page's drive sections do.
    const auto sections = page.nodes("//h:section[contains(concat(' ', @class, ' '), ' drive ')]");
    const nlohmann::json& validation = report["validation"];
    ASSERT_EQ(sections.size(), validation.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::string name = rkVisibleName(validation[i]["drive"]);
        EXPECT_EQ(page.text("h:h2/h:span[@class='name']", sections[i]), name);
        EXPECT_EQ(page.text(".//h:td[@class='available']", sections[i]), mb(validation[i]["availableMB"])) << name;
        EXPECT_EQ(page.text(".//h:td[@class='required']", sections[i]), mb(validation[i]["requiredMB"])) << name;
        if (validation[i].contains("driveHex")) {
            EXPECT_EQ(page.text("h:h2/h:span[@class='bytes']", sections[i]), "bytes: " + validation[i]["driveHex"].get<std::string>());
        }
    }

    // The drives that took part, in order, are the sections of drives not ignored.
    const auto measured = page.nodes("//h:section[contains(concat(' ', @class, ' '), ' drive ') and not(contains(@class, 'ignored'))]");
    const nlohmann::json& drives = report["drives"];
    ASSERT_EQ(measured.size(), drives.size());
    const auto planRows = page.nodes("//h:table[@class='plan']/h:tbody/h:tr[h:td[@class='ignored']='No']");
    ASSERT_EQ(planRows.size(), drives.size());
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const nlohmann::json& drive = drives[i];
        const std::string name = rkVisibleName(drive["drive"]);
        EXPECT_EQ(page.text("h:h2/h:span[@class='name']", measured[i]), name);
        EXPECT_EQ(page.text("h:td[@class='drive']/h:span[@class='name']", planRows[i]), name);
        EXPECT_EQ(page.text("h:td[contains(@class,'cameras')]", planRows[i]), std::to_string(drive["cameras"].get<unsigned>())) << name;
        EXPECT_EQ(page.text("h:td[contains(@class,'bitrate')]", planRows[i]), std::to_string(drive["bitrateKbps"].get<unsigned>()) + " kbps")
            << name;
        EXPECT_EQ(page.text("h:td[contains(@class,'expected')]", planRows[i]), mbps(drive["expectedMBps"])) << name;
        expectDirection(page, measured[i], drive, "write");
        expectDirection(page, measured[i], drive, "read");
    }
}
