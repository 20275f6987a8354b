#include "runs/rkThroughputRun.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "drives/rkStorageSpace.h"
#include "engine/rkStreamCounters.h"
#include "drives/rkTestMode.h"
#include "common/rkUtilsFormat.h"
#include "runs/rkRunChangedDrives.h"

namespace {

constexpr auto kWrite = rkRunStreams::Direction::write;
constexpr auto kRead = rkRunStreams::Direction::read;

void openGate(std::atomic<bool>& gate)
{
    gate.store(true, std::memory_order_release);
    gate.notify_all();
}
const char* const kNotMeasured = "--";
const char* const kInsufficient = "Insufficient throughput detected for one or more drives";
// How often finishTest looks for drives whose streams have ended; a drive's figures are taken at
// most this late after its stop.
constexpr std::chrono::milliseconds kStopPollMs{2};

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

rkThroughputRun::rkThroughputRun(const rkTestSettings& settings, rkRunStreams& streams)
    : settings_(settings), streams_(&streams), durationSeconds_(settings.minutes * 60)
{}

rkThroughputRun::~rkThroughputRun()
{
    if (running_) finishTest(true);
}

bool rkThroughputRun::participates(const rkDriveConfig& config)
{
    return config.isConfigured() && !config.isIgnored() && config.cameraCount() > 0;
}

template <typename Visit>
void rkThroughputRun::forEachParticipant(Visit visit) const
{
    for (rkDriveConfig& config : settings_.drives)
        if (participates(config)) visit(config);
}

void rkThroughputRun::start()
{
    // Every stream is made and waits at the gate before any begins: with many drives whose streams
    // each keep a processor busy (fast drives), the last would otherwise start long after the first.
    // The drives' busy times are read before it opens too, for the same reason.
    const auto gate = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::string> drives;
    try {
        forEachParticipant([this, &gate](rkDriveConfig& config) { streams_->start(config, settings_.mode, gate); });
        forEachParticipant([&](const rkDriveConfig& config) { drives.push_back(config.driveNameText()); });
        processorLimit_.begin(drives);
    } catch (...) {
        openGate(*gate);
        throw;
    }
    openGate(*gate);
    statusText_ = "Processing...";
    progressText_.clear();
    outcome_ = {};
    insufficient_ = false;
    stoppedAfterSeconds_.reset();
    histories_.clear();
    forEachParticipant([this](const rkDriveConfig&) { histories_.emplace_back(); });
    startedAt_ = std::chrono::steady_clock::now();
    running_ = true;
}

double rkThroughputRun::lowestSpanRate(const std::vector<Point>& series, std::int64_t spanMs)
{
    if (series.size() < 2) return 0.0;
    // Worked out as every other rate of a stream is, so that over a single span it is the average.
    const auto rate = [](const Point& from, const Point& to) {
        return rkStreamCounters::rate(to.mb - from.mb, to.ms - from.ms);
    };
    if (series.back().ms - series.front().ms < spanMs) return rate(series.front(), series.back());
    double lowest = -1.0;
    std::size_t from = 0;
    for (std::size_t to = 1; to < series.size(); ++to) {
        // The latest start that still leaves a whole span before this point.
        while (from + 1 < to && series[to].ms - series[from + 1].ms >= spanMs) ++from;
        if (series[to].ms - series[from].ms < spanMs) continue;
        const double r = rate(series[from], series[to]);
        if (lowest < 0.0 || r < lowest) lowest = r;
    }
    return lowest < 0.0 ? 0.0 : lowest;
}

std::string rkThroughputRun::shortfallReason(double expectedMBps, double averageMBps)
{
    return rkFormat("average %.3f MB/s below the %.3f MB/s needed", averageMBps, expectedMBps);
}

void rkThroughputRun::judge(Direction& direction, double expectedMBps, std::string failure)
{
    direction.failed = !failure.empty();
    direction.ok = !direction.failed && isSufficient(expectedMBps, direction.averageMBps);
    if (direction.failed)
        direction.reason = std::move(failure);
    else if (direction.ok)
        direction.reason.clear();
    else
        direction.reason = shortfallReason(expectedMBps, direction.averageMBps);
}

void rkThroughputRun::putDownToProcessor(Direction& direction, bool processorLimited)
{
    if (!processorLimited || !direction.measured || direction.ok || direction.failed) return;
    direction.reason = direction.reason.empty() ? std::string(rkRunProcessorLimit::kReason)
                                                : direction.reason + "; " + rkRunProcessorLimit::kReason;
}

rkThroughputRun::Row rkThroughputRun::sampleRow(const rkDriveConfig& config, int srNo, History& history,
                                                bool judging) const
{
    Row row;
    row.srNo = srNo;
    row.drive = config.driveNameText();
    row.cameras = config.cameraCount();
    row.bitrateKbps = config.bitrateKbps();
    row.expectedMBps = rkStorageSpace::expectedThroughputMBps(config);
    row.columns[kSrNoColumn] = rkFormat("%d", srNo);
    row.columns[kDriveColumn] = row.drive;

    const auto fill = [&](Direction& direction, bool measured, rkRunStreams::Direction which, Series& series,
                          const DirectionColumns& columns) {
        if (!measured) {
            for (const int c : {columns.expected, columns.current, columns.average, columns.result})
                row.columns[c] = kNotMeasured;
            return;
        }
        rkRunStreams::Sample sample = streams_->sample(config, which, judging);
        const rkStreamCounters::Measure& moved = sample.moved;
        // Every rate of a direction is one stream's own bytes over its own time since it began to
        // measure, so the first second's current rate and average are one figure.
        if (moved.begun && moved.startMs != series.startMs) {
            series = Series{};
            series.startMs = moved.startMs;
        }
        const std::int64_t spanMs = moved.atMs - moved.startMs;
        if (moved.begun && spanMs > series.points.back().ms) {
            const Point& last = series.points.back();
            series.currentMBps = rkStreamCounters::rate(moved.mb - last.mb, spanMs - last.ms);
            series.points.push_back({spanMs, moved.mb});
        }
        direction.measured = true;
        direction.currentMBps = moved.begun ? series.currentMBps : 0.0;
        direction.averageMBps = rkStreamCounters::rate(moved.mb, spanMs);
        direction.sustainedMBps = moved.begun ? lowestSpanRate(series.points, kSustainedSpanMs) : 0.0;
        judge(direction, row.expectedMBps, std::move(sample.failure));
        row.columns[columns.expected] = mbps(row.expectedMBps);
        row.columns[columns.current] = mbps(direction.currentMBps);
        row.columns[columns.average] = mbps(direction.averageMBps);
        row.columns[columns.result] = direction.ok ? "OK" : "Problem";
    };
    fill(row.write, rkModeMeasuresWrite(settings_.mode), kWrite, history.write, kWriteColumns);
    fill(row.read, rkModeMeasuresRead(settings_.mode), kRead, history.read, kReadColumns);
    return row;
}

std::vector<rkThroughputRun::Row> rkThroughputRun::sampleRows()
{
    std::vector<Row> rows;
    forEachParticipant([&](const rkDriveConfig& config) {
        const std::size_t index = rows.size();
        if (index >= histories_.size()) histories_.resize(index + 1);
        rows.push_back(sampleRow(config, static_cast<int>(index) + 1, histories_[index]));
    });
    return rows;
}

std::int64_t rkThroughputRun::elapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startedAt_).count();
}

std::string rkThroughputRun::progressText(std::int32_t elapsedMs, std::uint32_t totalSeconds)
{
    const std::int32_t elapsedSeconds = elapsedMs / 1000;
    // The percentage in unsigned 32 bits, rounded down; the monotonic clock never gives a negative
    // time.
    const std::uint32_t percent = totalSeconds ? static_cast<std::uint32_t>(elapsedSeconds) * 100 / totalSeconds : 0;
    const std::int32_t remaining = static_cast<std::int32_t>(totalSeconds) - elapsedSeconds;
    return rkFormat("%d%% complete. (%.3d seconds remaining)", static_cast<int>(percent), remaining);
}

void rkThroughputRun::showProgress()
{
    progressText_ = progressText(static_cast<std::int32_t>(elapsedMs()), durationSeconds_);
}

void rkThroughputRun::finishTest(bool aborted)
{
    // When the stop came, not once the streams have ended.
    if (aborted)
        stoppedAfterSeconds_ =
            std::min(static_cast<std::uint32_t>(std::max<std::int64_t>(elapsedMs(), 0) / 1000), durationSeconds_);
    bool insufficient = false;
    unsigned streamThreads = 0;
    forEachParticipant([&](const rkDriveConfig& config) {
        streamThreads += streams_->isRunning(config, kWrite) + streams_->isRunning(config, kRead);
    });
    processorLimit_.end(streamThreads);
    std::vector<rkDriveConfig*> drives;
    forEachParticipant([this, &drives](rkDriveConfig& config) {
        streams_->requestStop(config, kWrite);
        streams_->requestStop(config, kRead);
        drives.push_back(&config);
    });
    if (histories_.size() < drives.size()) histories_.resize(drives.size());
    judged_.assign(drives.size(), Row{});
    // Every drive is judged as soon as its own streams have ended: an average keeps falling while
    // the clock runs, so a stalled drive earlier in the plan must not hold back the judgement of
    // the healthy ones behind it. All of them share one deadline.
    auto deadline = std::chrono::steady_clock::now() + stopTimeout_;
    std::vector<bool> judged(drives.size(), false);
    bool cut = false;
    for (std::size_t left = drives.size(); left > 0;) {
        // Ctrl-C during the wait leaves the drives still waited on only its short wait, once;
        // asked again, their streams tell that wait, not the time since the first request.
        if (const auto shortWait = !cut && stopCut_ ? stopCut_() : std::nullopt) {
            if (const auto cutAt = std::chrono::steady_clock::now() + *shortWait; cutAt < deadline) {
                cut = true;
                deadline = cutAt;
                for (std::size_t i = 0; i < drives.size(); ++i) {
                    if (judged[i]) continue;
                    streams_->requestStop(*drives[i], kWrite);
                    streams_->requestStop(*drives[i], kRead);
                }
            }
        }
        const bool late = std::chrono::steady_clock::now() >= deadline;
        for (std::size_t i = 0; i < drives.size(); ++i) {
            rkDriveConfig& config = *drives[i];
            const bool running = streams_->isRunning(config, kWrite) || streams_->isRunning(config, kRead);
            if (judged[i] || (!late && running)) continue;
            streams_->stopBy(config, kWrite, deadline);
            streams_->stopBy(config, kRead, deadline);
            Row row = sampleRow(config, static_cast<int>(i) + 1, histories_[i], true);
            row.unanswered = running;
            putDownToProcessor(row.write, processorLimit_.limited(i));
            putDownToProcessor(row.read, processorLimit_.limited(i));
            if ((row.write.measured && !row.write.ok) || (row.read.measured && !row.read.ok)) insufficient = true;
            judged_[i] = std::move(row);
            judged[i] = true;
            --left;
        }
        if (left > 0) std::this_thread::sleep_for(kStopPollMs);
    }
    running_ = false;
    outcome_ = aborted ? rkRunOutcome::aborted() : rkRunOutcome::complete();
    statusText_ = outcome_.status();
    if (!aborted) progressText_ = "100% complete.";
    insufficient_ = insufficient;
}

void rkThroughputRun::failDrive(const std::string& drive, const std::string& reason)
{
    for (Row& row : judged_) {
        if (row.drive != drive) continue;
        for (auto [direction, resultColumn] :
             {std::pair{&row.write, kWriteColumns.result}, std::pair{&row.read, kReadColumns.result}}) {
            if (!direction->measured) continue;
            direction->ok = false;
            direction->failed = true;
            direction->reason = reason;
            row.columns[resultColumn] = "Problem";
        }
        insufficient_ = true;
    }
}

std::string rkThroughputRun::resultText() const
{
    if (!outcome_.ended()) return {};
    return insufficient_ ? kInsufficient : "Throughput OK";
}

std::vector<std::string> rkThroughputRun::failChangedDrives()
{
    // A drive that failed for a reason of its own (one that stopped answering) is not asked again.
    std::vector<std::string> asked;
    for (const Row& row : judged_)
        if (!row.write.failed && !row.read.failed && !row.unanswered) asked.push_back(row.drive);
    std::chrono::milliseconds wait = stopTimeout_;
    if (const auto cut = stopCut_ ? stopCut_() : std::nullopt) wait = std::min(wait, *cut);
    const std::vector<std::string> changed = rkRunChangedDrives(std::move(asked), wait);
    for (const std::string& drive : changed) failDrive(drive, kChangedReason);
    return changed;
}
