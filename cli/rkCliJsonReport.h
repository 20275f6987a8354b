#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runs/rkThroughputRun.h"

// The report of one throughput test, gathered while it runs and turned into JSON at the end.
class rkCliJsonReport {
public:
    rkCliJsonReport(std::int32_t mode, std::uint32_t minutes, std::uint32_t seconds);

    void addValidation(const std::string& drive, double availableMB, double requiredMB);
    // One tick's rows, kept as the per-second series of each drive.
    void addSamples(std::uint32_t second, const std::vector<rkThroughputRun::Row>& rows);
    // The rows as judged at the end and the final texts.
    void finish(const std::vector<rkThroughputRun::Row>& judged, const std::string& status,
                const std::string& progress, const std::string& result);
    // The report as valid UTF-8 JSON, ending in a newline.
    std::string text() const;

private:
    struct Sample {
        std::uint32_t second;
        rkThroughputRun::Direction write;
        rkThroughputRun::Direction read;
    };
    struct Validation {
        std::string drive;
        double availableMB;
        double requiredMB;
    };

    std::int32_t mode_;
    std::uint32_t minutes_;
    std::uint32_t seconds_;
    std::vector<Validation> validation_;
    std::map<std::string, std::vector<Sample>> samples_;
    std::vector<rkThroughputRun::Row> judged_;
    std::string status_, progress_, result_;
};
