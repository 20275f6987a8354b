/*
 * Collects the figures of a throughput test and turns them into indented JSON. Validation figures
 * and samples are appended while the test runs, and finish stores the judged rows and the closing
 * texts. text() goes through the judged rows and looks up each one's samples by drive name, so a
 * drive that was sampled but not judged does not appear. Before finish, the drives list and the
 * closing texts are empty.
 */
#include "cli/rkCliJsonReport.h"

#include <nlohmann/json.hpp>

#include "drives/rkTestMode.h"

using nlohmann::json;

namespace {

bool isUtf8(const std::string& text)
{
    // A strict dump throws type_error on bytes that are not UTF-8, so a trial dump serves as the
    // test.
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
        // High nibble first: the byte 0xe9 gives "e9". The unsigned loop variable keeps both
        // indexes within 0 to 15.
        text += digits[b >> 4];
        text += digits[b & 0xf];
    }
    return text;
}

// A path is text in JSON; one that is not UTF-8 (Linux allows any bytes but / and NUL) also
// carries its exact bytes in hex, while "drive" shows it with U+FFFD for each byte that is not.
json withPath(const std::string& path, json fields)
{
    json object = {{"drive", path}};
    if (!isUtf8(path)) object["driveHex"] = hex(path);
    object.update(fields);
    return object;
}

}  // namespace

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
    // The first row of a drive creates its series; later ticks append, so the samples stay in the
    // order of the calls.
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
    // The range is checked before mode_ indexes the three names; a value outside 0 to 2 is
    // reported as "both".
    report["mode"] = mode_ >= 0 && mode_ <= 2 ? modes[mode_] : "both";
    report["minutes"] = minutes_;
    report["seconds"] = seconds_;
    report["validation"] = json::array();
    for (const auto& v : validation_)
        report["validation"].push_back(withPath(v.drive, {{"availableMB", v.availableMB}, {"requiredMB", v.requiredMB}}));

    report["drives"] = json::array();
    for (const auto& row : judged_) {
        json drive = withPath(row.drive, {{"cameras", row.cameras},
                                          {"bitrateKbps", row.bitrateKbps},
                                          {"ignored", false},
                                          {"expectedMBps", row.expectedMBps}});
        const auto found = samples_.find(row.drive);
        // Adds one direction to the drive's object, or leaves its key out when the judged row did
        // not measure it. pick is generic because it is applied to a judged Row and to a Sample,
        // which both have write and read.
        const auto direction = [&](const char* name, auto pick) {
            const rkThroughputRun::Direction& final = pick(row);
            if (!final.measured) return;
            json series = json::array();
            // A judged drive without samples still gets "samples", as an empty array.
            if (found != samples_.end())
                for (const auto& sample : found->second) {
                    const rkThroughputRun::Direction& d = pick(sample);
                    series.push_back({{"second", sample.second}, {"currentMBps", d.currentMBps}, {"averageMBps", d.averageMBps}});
                }
            drive[name] = {{"currentMBps", final.currentMBps},
                           {"averageMBps", final.averageMBps},
                           {"sustainedMBps", final.sustainedMBps},
                           {"verdict", final.ok ? "OK" : "Problem"},
                           {"samples", series}};
            if (!final.reason.empty()) drive[name]["reason"] = final.reason;
        };
        // The return type is spelled out so that pick gives a reference; a plain lambda would copy
        // the Direction at each call.
        direction("write", [](const auto& r) -> const rkThroughputRun::Direction& { return r.write; });
        direction("read", [](const auto& r) -> const rkThroughputRun::Direction& { return r.read; });
        report["drives"].push_back(drive);
    }
    report["status"] = status_;
    report["progress"] = progress_;
    report["result"] = result_;
    // Every other text (a reason, say) that holds bytes that are not UTF-8 gets U+FFFD for them
    // rather than ending the report.
    return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
