#include <cerrno>
#include <system_error>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cli/rkCliCommands.h"
#include "cli/rkCliConsole.h"
#include "cli/rkCliErrorLine.h"
#include "cli/rkCliEscape.h"
#include "cli/rkCliTestSteps.h"
#include "cli/rkCliUsageError.h"
#include "reports/rkReportReader.h"
#include "reports/rkSiteReport.h"

namespace {

// No report comes near this: a long run of many drives is a few MB.
constexpr std::uintmax_t kLargestReportBytes = 256ull * 1024 * 1024;

// The whole file, or the reason it could not be read. Only a regular file of a report's size is
// read: a device, a FIFO or a folder given by mistake is refused before it is opened, never read
// without end.
bool readFile(const std::string& path, std::string& text, std::string& error)
{
    std::error_code status;
    const std::filesystem::file_status kind = std::filesystem::status(path, status);
    if (status) {
        error = status.message();
        return false;
    }
    if (!std::filesystem::is_regular_file(kind)) {
        error = std::filesystem::is_directory(kind) ? "a folder, not a report" : "not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::generic_category().message(errno);
        return false;
    }
    std::string content;
    std::vector<char> buffer(1 << 16);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        content.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        if (content.size() > kLargestReportBytes) {
            error = "larger than any report (more than 256 MB)";
            return false;
        }
    }
    if (in.bad()) {
        error = "read error";
        return false;
    }
    text = std::move(content);
    return true;
}

// The host's verdict and, for one that is not OK, every reason its runs' verdicts gave.
std::string hostLine(const rkSiteReport::Host& host)
{
    const std::string name = host.name.empty() ? "unknown" : rkCliEscaped(host.name);
    if (!host.tested) return name + ": not tested: " + rkCliEscaped(host.notTestedReason);
    if (host.ok()) return name + ": OK";
    std::string problem = "Problem";
    if (host.drivesWithProblem > 0)
        problem +=
            " (" + std::to_string(host.drivesWithProblem) + (host.drivesWithProblem == 1 ? " drive)" : " drives)");
    // A test that was stopped proves nothing either way: the host is to be tested again.
    std::string line = host.completed ? name + ": " + problem
                                      : name + ": not completed" + (host.problem ? "; " + problem : std::string());
    for (std::size_t i = 0; i < host.reasons.size(); ++i)
        line += (i == 0 ? ": " : "; ") + rkCliEscaped(host.reasons[i]);
    return line;
}

}  // namespace

int rkCliRunMerge(const rkCliMergeOptions& options, rkCliConsole& console, const rkCliStreams& streams)
{
    // Every input is read before anything is written: a site page from part of its reports would
    // tell the wrong story.
    std::vector<std::string> expected;
    if (!options.expect.empty()) {
        std::string text, error;
        if (!readFile(options.expect, text, error))
            throw rkCliUsageError("--expect: " + rkCliEscaped(options.expect) + ": " + error);
        try {
            expected = rkSiteReport::expectedHosts(text);
        } catch (const rkReportReader::Error& e) {
            throw rkCliUsageError("--expect: " + rkCliEscaped(options.expect) + ": " + e.what());
        }
    }
    rkSiteReport::Runs runs;
    runs.ids = options.runIds;
    if (!options.status.empty()) {
        std::string text, error;
        if (!readFile(options.status, text, error))
            throw rkCliUsageError("--status: " + rkCliEscaped(options.status) + ": " + error);
        try {
            runs.status = rkSiteReport::hostStatus(text);
        } catch (const rkReportReader::Error& e) {
            throw rkCliUsageError("--status: " + rkCliEscaped(options.status) + ": " + e.what());
        }
    }
    std::vector<std::pair<std::string, rkReadReport>> reports;
    for (const std::string& file : options.reports) {
        std::string text, error;
        if (!readFile(file, text, error)) throw rkCliUsageError(rkCliEscaped(file) + ": " + error);
        try {
            reports.emplace_back(file, rkReportReader::read(text));
        } catch (const rkReportReader::Error& e) {
            throw rkCliUsageError(rkCliEscaped(file) + ": " + e.what());
        }
    }
    const rkSiteReport site(std::move(reports), expected, runs);
    for (const auto& host : site.hosts()) console.line(hostLine(host));
    console.line(site.verdict());

    const bool jsonWritten = rkCliTestSteps::writeReport(
        options.json, [&] { return site.json(); }, streams);
    const bool pageWritten = rkCliTestSteps::writeReport(
        options.report, [&] { return site.page(); }, streams);
    if (!jsonWritten || !pageWritten) return rkCliExitReport;
    switch (site.outcome()) {
        case rkSiteReport::Outcome::ready:
            return rkCliExitOk;
        case rkSiteReport::Outcome::problem:
            return rkCliExitInsufficient;
        case rkSiteReport::Outcome::hostMissing:
        case rkSiteReport::Outcome::incomplete:
            break;
    }
    return rkCliExitHostMissing;
}
