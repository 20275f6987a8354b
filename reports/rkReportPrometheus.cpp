/*
 * Turns a finished run into Prometheus gauge text, with one overload for the throughput test and
 * one for the recording check. Each builds a local Gauges, adds the run-wide verdict and planned
 * length first, then walks its drives and adds their figures under labels made by driveLabels.
 * Gauges gathers samples by name as they come in, so the drives can be visited one after another
 * while the text still keeps each gauge's samples together. Nothing is written out until text()
 * joins the families at the end.
 */
#include "reports/rkReportPrometheus.h"

#include <cmath>
#include <functional>
#include <map>

#include "common/rkUtilsUtf8.h"
#include "reports/rkReportMarkup.h"
#include "runs/rkRunRecord.h"
#include "runs/rkRunVerdict.h"

namespace {

// A label value as the format wants it: backslash, double quote and line feed escaped.
std::string labelValue(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The direction goes in unescaped, which holds as long as callers pass plain literals such as
// "write" or "playback".
std::string driveLabels(const std::string& host, const std::string& drive, const char* direction)
{
    std::string labels = "host=\"" + labelValue(host) + "\"";
    if (rkUtilsUtf8::isUtf8(drive)) {
        labels += ",drive=\"" + labelValue(drive) + "\"";
    } else {
        std::string ascii = drive;
        // Works byte by byte, so a run of three such bytes gives three question marks. The cast
        // matters where char is signed: without it no byte would compare as 0x80 or above.
        for (char& c : ascii)
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        // The hex keeps drives apart whose names look alike once replaced: "a" followed by byte E8
        // and "a" followed by byte E9 both read "a?", and without drive_hex their samples would
        // carry identical labels.
        labels += ",drive=\"" + labelValue(ascii) + "\",drive_hex=\"" + rkReportMarkup::hex(drive) + "\"";
    }
    return labels + ",direction=\"" + direction + "\"";
}

// The gauges in the order they were first given, each with its help, type and samples together,
// as the format asks.
class Gauges {
public:
    // The help text counts only on the first call for a name; later calls just append a sample.
    void add(const std::string& name, const std::string& help, const std::string& labels, double value)
    {
        // The size is read before the push below, so it is the index the new family will get: the
        // first name maps to 0, the second to 1. For a known name try_emplace changes nothing and
        // returns the stored index.
        auto [it, added] = index_.try_emplace(name, families_.size());
        if (added) families_.push_back({name, help, {}});
        families_[it->second].samples.push_back(name + "{" + labels + "} " + number(value));
    }

    std::string text() const
    {
        std::string out;
        for (const Family& family : families_) {
            out += "# HELP " + family.name + " " + family.help + "\n";
            out += "# TYPE " + family.name + " gauge\n";
            for (const std::string& sample : family.samples) out += sample + "\n";
        }
        return out;
    }

private:
    static std::string number(double value)
    {
        // A NaN or an infinity is written as 0, so every sample carries a plain number.
        if (!std::isfinite(value)) return "0";
        return rkReportMarkup::fixed(value, 6);
    }

    struct Family {
        std::string name, help;
        std::vector<std::string> samples;
    };
    // Kept in order of first use, which the map alone would lose by sorting names. Families are
    // only appended, since index_ refers to them by position.
    std::vector<Family> families_;
    std::map<std::string, std::size_t> index_;
};

// The run's one verdict: a run stopped part-way, or one short of its days, is no pass here either.
void addRun(Gauges& gauges, const rkRunRecord& record, const char* test, const rkRunVerdict& verdict)
{
    // No drive or direction label here: these gauges have one sample per run.
    const std::string labels = "host=\"" + labelValue(record.stamp().hostName) + "\",test=\"" + test + "\"";
    gauges.add("korvel_stt_run_ok",
               "1 when the run's overall verdict is OK: it ran its whole length and every drive passed on its rates, "
               "health, retention and fill; 0 otherwise.",
               labels, verdict.ok() ? 1 : 0);
    gauges.add("korvel_stt_run_seconds", "Length of the timed phase as planned, in seconds.", labels, record.seconds());
}

void addDirection(Gauges& gauges, const std::string& labels, double expectedMBps,
                  const rkThroughputRun::Direction& direction)
{
    gauges.add("korvel_stt_expected_mbps", "What the drive's cameras need, plus 10 %, in MB/s.", labels, expectedMBps);
    gauges.add("korvel_stt_average_mbps", "Average rate of the timed phase, in MB/s.", labels, direction.averageMBps);
    gauges.add("korvel_stt_sustained_mbps", "Lowest rate of any 10-second span of the timed phase, in MB/s.", labels,
               direction.sustainedMBps);
    gauges.add("korvel_stt_drive_ok", "1 when the drive passed in this direction, 0 for a problem.", labels,
               direction.ok ? 1 : 0);
}

}  // namespace

namespace rkReportPrometheus {

std::string text(const rkRunRecord& record)
{
    Gauges gauges;
    addRun(gauges, record, "throughput", rkRunVerdict::of(record));
    const std::string& host = record.stamp().hostName;
    for (const rkThroughputRun::Row& row : record.judged()) {
        // A direction that was not measured gets no samples at all, rather than zeros that would
        // read as a failed drive.
        if (row.write.measured)
            addDirection(gauges, driveLabels(host, row.drive, "write"), row.expectedMBps, row.write);
        if (row.read.measured) addDirection(gauges, driveLabels(host, row.drive, "read"), row.expectedMBps, row.read);
    }
    return gauges.text();
}

std::string text(const rkRunRecord& record, const std::vector<rkRecordingRun::Drive>& judged)
{
    Gauges gauges;
    addRun(gauges, record, "record", rkRunVerdict::of(record, judged));
    const std::string& host = record.stamp().hostName;
    for (const rkRecordingRun::Drive& drive : judged) {
        const std::string labels = driveLabels(host, drive.drive, "record");
        gauges.add("korvel_stt_expected_mbps", "What the drive's cameras need, plus 10 %, in MB/s.", labels,
                   drive.expectedMBps);
        gauges.add("korvel_stt_frames_due", "Frames due from the drive's cameras in the timed phase.", labels,
                   static_cast<double>(drive.framesDue));
        gauges.add("korvel_stt_frames_written", "Frames written to the drive in the timed phase.", labels,
                   static_cast<double>(drive.framesWritten));
        gauges.add("korvel_stt_frames_dropped", "Frames dropped: they did not fit the cameras' buffers.", labels,
                   static_cast<double>(drive.framesDropped));
        // The run keeps lateness and stalls in milliseconds, while the gauges are in seconds: 250
        // ms is given as 0.25.
        gauges.add("korvel_stt_lateness_p99_seconds", "99th percentile of the frames' write lateness, in seconds.",
                   labels, drive.latenessP99Ms / 1000.0);
        gauges.add("korvel_stt_longest_stall_seconds", "Longest time a camera's queue did not move, in seconds.",
                   labels, drive.longestStallMs / 1000.0);
        gauges.add("korvel_stt_drive_ok", "1 when the drive passed in this direction, 0 for a problem.", labels,
                   drive.ok ? 1 : 0);
        // Without playback streams the drive has only its "record" samples. This ends the drive's
        // turn, so a gauge meant for every drive has to be added above it.
        if (drive.playback.streams == 0) continue;
        const std::string playback = driveLabels(host, drive.drive, "playback");
        gauges.add("korvel_stt_frames_late", "Frames played more than one frame period late.", playback,
                   static_cast<double>(drive.playback.framesLate));
        // Same gauge name as the recording verdict above, told apart by the direction label, so
        // one drive can show 1 for "record" and 0 for "playback".
        gauges.add("korvel_stt_drive_ok", "1 when the drive passed in this direction, 0 for a problem.", playback,
                   drive.playback.ok ? 1 : 0);
    }
    return gauges.text();
}

}  // namespace rkReportPrometheus
