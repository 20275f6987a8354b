#include "cli/rkCliJsonReport.h"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "drives/rkTestMode.h"

using nlohmann::json;

rkCliJsonReport::rkCliJsonReport(std::int32_t mode, std::uint32_t minutes, std::uint32_t seconds)
    : mode_(mode), minutes_(minutes), seconds_(seconds)
{
}

void rkCliJsonReport::addValidation(const std::string& drive, double availableMB, double requiredMB)
{
    validation_.push_back({drive, availableMB, requiredMB});
}

void rkCliJsonReport::addSamples(std::uint32_t second, const std::vector<rkThroughputRun::Row>& rows)
{
    for (const auto& row : rows) samples_[row.drive].push_back({second, row.write, row.read});
}

void rkCliJsonReport::finish(const std::vector<rkThroughputRun::Row>& judged, const std::string& status,
                             const std::string& progress, const std::string& result)
{
    judged_ = judged;
    status_ = status;
    progress_ = progress;
    result_ = result;
}

std::string rkCliJsonReport::text() const
{
    static const char* const modes[] = {"write", "read", "both"};
    json report;
    report["mode"] = mode_ >= 0 && mode_ <= 2 ? modes[mode_] : "both";
    report["minutes"] = minutes_;
    report["seconds"] = seconds_;
    report["validation"] = json::array();
    for (const auto& v : validation_)
        report["validation"].push_back({{"drive", v.drive}, {"availableMB", v.availableMB}, {"requiredMB", v.requiredMB}});

    report["drives"] = json::array();
    for (const auto& row : judged_) {
        json drive = {{"drive", row.drive},
                      {"cameras", row.cameras},
                      {"bitrateKbps", row.bitrateKbps},
                      {"ignored", false},
                      {"expectedMBps", row.expectedMBps}};
        const auto found = samples_.find(row.drive);
        const auto direction = [&](const char* name, auto pick) {
            const rkThroughputRun::Direction& final = pick(row);
            if (!final.measured) return;
            json series = json::array();
            if (found != samples_.end())
                for (const auto& sample : found->second) {
                    const rkThroughputRun::Direction& d = pick(sample);
                    series.push_back({{"second", sample.second}, {"currentMBps", d.currentMBps}, {"averageMBps", d.averageMBps}});
                }
            drive[name] = {{"currentMBps", final.currentMBps},
                           {"averageMBps", final.averageMBps},
                           {"verdict", final.ok ? "OK" : "Problem"},
                           {"samples", series}};
        };
        direction("write", [](const auto& r) -> const rkThroughputRun::Direction& { return r.write; });
        direction("read", [](const auto& r) -> const rkThroughputRun::Direction& { return r.read; });
        report["drives"].push_back(drive);
    }
    report["status"] = status_;
    report["progress"] = progress_;
    report["result"] = result_;
    return report.dump(2);
}

bool rkCliJsonReport::write(const std::string& target) const
{
    if (target == "-") {
        std::cout << text() << std::endl;
        return static_cast<bool>(std::cout);
    }
    std::ofstream out(target, std::ios::trunc);
    out << text() << '\n';
    return static_cast<bool>(out);
}
