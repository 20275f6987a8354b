#include "runs/rkThroughputRun.h"

#include "drives/rkStorageSpace.h"
#include "drives/rkTestMode.h"
#include "engine/rkUtilsFormat.h"

namespace {

const char* const kNotMeasured = "--";

std::string mbps(double value)
{
    return rkFormat("%.3f MB/s", value);
}

}  // namespace

const std::array<const char*, rkThroughputRun::kColumns>& rkThroughputRun::columnHeadings()
{
    static const std::array<const char*, kColumns> headings = {
        "Sr No",        "Drive",         "Expected Write", "Current Write", "Average Write",
        "Write Result", "Expected Read", "Current Read",   "Average Read",  "Read Result"};
    return headings;
}

const std::array<int, rkThroughputRun::kColumns>& rkThroughputRun::columnWidths()
{
    static const std::array<int, kColumns> widths = {45, 50, 90, 90, 90, 90, 90, 90, 90, 90};
    return widths;
}

rkThroughputRun::rkThroughputRun(rkDriveConfig* configs, std::uint32_t count, std::uint32_t minutes,
                                 std::int32_t mode)
    : configs_(configs), count_(count), minutes_(minutes), mode_(mode), durationSeconds_(minutes * 60)
{
}

rkThroughputRun::~rkThroughputRun()
{
    if (running_) finishTest(true);
}

bool rkThroughputRun::participates(const rkDriveConfig& config)
{
    return config.configured && config.ignored != 1 && config.cameraCount() > 0;
}

template <typename Visit>
void rkThroughputRun::forEachParticipant(Visit visit) const
{
    for (std::uint32_t i = 0; i < count_; ++i)
        if (participates(configs_[i])) visit(configs_[i]);
}

void rkThroughputRun::start()
{
    forEachParticipant([this](rkDriveConfig& config) { config.startStreams(mode_); });
    statusText_ = "Processing...";
    progressText_.clear();
    resultText_.clear();
    startStamp_.markNow();
    startedAt_ = std::chrono::steady_clock::now();
    running_ = true;
}

rkThroughputRun::Row rkThroughputRun::sampleRow(const rkDriveConfig& config, int srNo) const
{
    Row row;
    row.srNo = srNo;
    row.drive = config.driveNameText();
    row.cameras = config.cameraCount();
    row.bitrateKbps = config.bitrateKbps;
    row.expectedMBps = rkStorageSpace::expectedThroughputMBps(config);
    row.columns[0] = rkFormat("%d", srNo);
    row.columns[1] = row.drive;

    const auto fill = [&](Direction& direction, bool measured, double current, double average, int firstColumn) {
        if (!measured) {
            for (int c = 0; c < 4; ++c) row.columns[firstColumn + c] = kNotMeasured;
            return;
        }
        direction = {true, current, average, isSufficient(row.expectedMBps, average)};
        row.columns[firstColumn] = mbps(row.expectedMBps);
        row.columns[firstColumn + 1] = mbps(current);
        row.columns[firstColumn + 2] = mbps(average);
        row.columns[firstColumn + 3] = direction.ok ? "OK" : "Problem";
    };
    const rkCameraStream& writer = *config.writer(0);
    const rkCameraStream& reader = *config.reader(0);
    if (rkModeMeasuresWrite(mode_))
        fill(row.write, true, writer.getCurrentWriteRate(), writer.getAverageWriteRate(), 2);
    else
        fill(row.write, false, 0, 0, 2);
    if (rkModeMeasuresRead(mode_))
        fill(row.read, true, reader.getCurrentReadRate(), reader.getAverageReadRate(), 6);
    else
        fill(row.read, false, 0, 0, 6);
    return row;
}

std::vector<rkThroughputRun::Row> rkThroughputRun::sampleRows() const
{
    std::vector<Row> rows;
    forEachParticipant([&](const rkDriveConfig& config) { rows.push_back(sampleRow(config, static_cast<int>(rows.size()) + 1)); });
    return rows;
}

std::string rkThroughputRun::progressText(std::int32_t elapsedMs, std::uint32_t totalSeconds)
{
    const std::int32_t elapsedSeconds = elapsedMs / 1000;
    // Unsigned like the product's arithmetic: a negative elapsed time wraps, as it always has.
    const std::uint32_t percent = totalSeconds ? static_cast<std::uint32_t>(elapsedSeconds) * 100 / totalSeconds : 0;
    const std::int32_t remaining = static_cast<std::int32_t>(totalSeconds) - elapsedSeconds;
    return rkFormat("%d%% complete. (%.3d seconds remaining)", static_cast<int>(percent), remaining);
}

void rkThroughputRun::showProgress()
{
    progressText_ = progressText(rkUtilsTime().millisecondsSince(startStamp_), durationSeconds_);
}

void rkThroughputRun::finishTest(bool aborted)
{
    insufficient_ = false;
    judged_.clear();
    forEachParticipant([this](rkDriveConfig& config) {
        rkCameraStream& writer = *config.writer(0);
        rkCameraStream& reader = *config.reader(0);
        writer.stopWriter();
        reader.stopReader();
        Row row = sampleRow(config, static_cast<int>(judged_.size()) + 1);
        if ((row.write.measured && !row.write.ok) || (row.read.measured && !row.read.ok)) insufficient_ = true;
        judged_.push_back(std::move(row));
    });
    running_ = false;
    if (aborted) {
        statusText_ = "Processing Aborted";
    } else {
        statusText_ = "Processing Complete";
        progressText_ = "100% complete.";
    }
    resultText_ = insufficient_ ? "Insufficient throughput detected for one or more drives" : "Throughput OK";
}
