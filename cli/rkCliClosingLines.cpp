#include "cli/rkCliClosingLines.h"

#include "cli/rkCliEscape.h"
#include "cli/rkCliRows.h"
#include "reports/rkReportPlanFacts.h"
#include "runs/rkRunRecord.h"

std::vector<std::string> rkCliClosingLines(const rkRunRecord& record)
{
    switch (record.outcome()) {
        case rkRunRecord::Outcome::unfinished:
            return {};
        case rkRunRecord::Outcome::validationFailed:
            return {rkCliEscaped(record.result())};
        case rkRunRecord::Outcome::aborted:
            return {record.status()};
        case rkRunRecord::Outcome::sufficient:
        case rkRunRecord::Outcome::insufficient:
            break;
    }
    std::vector<std::string> lines;
    if (record.status() == "Processing Complete") lines.push_back("Test Complete");
    lines.push_back(record.status());
    if (!record.progress().empty()) lines.push_back(record.progress());
    lines.push_back(record.result());
    for (std::string& line : rkCliRows::verdicts(record.judged())) lines.push_back(std::move(line));
    for (std::string& line : rkCliPlanFactLines(record)) lines.push_back(std::move(line));
    if (const std::string stopped = rkCliStoppedLine(record); !stopped.empty()) lines.push_back(stopped);
    return lines;
}

std::string rkCliStoppedLine(const rkRunRecord& record)
{
    if (!record.stoppedEarly()) return {};
    return rkRunCompletionText::stoppedAfter(record.secondsRun(), record.seconds()) + ": not proven";
}

std::vector<std::string> rkCliPlanFactLines(const rkRunRecord& record)
{
    std::vector<std::string> lines;
    for (const auto& drive : record.plan())
        if (drive.percentFull >= 0.0)
            lines.push_back("Tested with the drive " + rkReportPlanFacts::percentText(drive.percentFull) +
                            " % full: " + rkCliEscaped(drive.drive));
    for (const auto& drive : record.plan())
        if (drive.retention.asked())
            lines.push_back("Retention on " + rkCliEscaped(drive.drive) + ": " + drive.retention.verdict() + " (" +
                            drive.retention.figures() + ")");
    return lines;
}
