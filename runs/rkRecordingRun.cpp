/*
 * Checks whether drives keep up with camera recording by writing frames at a fixed pace and
 * judging what was late or dropped. start records the playback files, fixes one start time for all
 * drives and launches a few writer and reader threads for each. Those threads add to shared
 * figures, which sample reads while they run and finish reads after stopping them. finish also
 * fixes the end time, marks threads that did not stop and fills judged_. failDrive,
 * failChangedDrives and noteHeadroom then work on judged_, so they have an effect only after
 * finish.
 */
#include "runs/rkRecordingRun.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include "common/rkUtilsFormat.h"
#include "drives/rkStorageSpace.h"
#include "engine/rkCameraStream.h"
#include "engine/rkPacedSchedule.h"
#include "engine/rkPacedWriter.h"
#include "engine/rkPlaybackReader.h"
#include "engine/rkStreamJobs.h"
#include "engine/rkTestDataLayout.h"
#include "runs/rkThroughputRun.h"
#include "runs/rkRunChangedDrives.h"

namespace {

constexpr double kNsPerMs = 1e6;
const char* const kProblem = "Recording problem detected for one or more drives";
// Each camera looks at the free space after this share of the drive-wide stretch, so that all
// cameras of a drive together write about one stretch between looks; but not more often than
// after each MB.
constexpr double kDriveStretchMB = 64.0;
constexpr double kSmallestStretchMB = 1.0;
// How often finish looks whether its streams have ended, and at the stop cut.
constexpr std::chrono::milliseconds kStopPoll{5};

}  // namespace

// A paced writer thread, or a playback thread.
struct rkRecordingRun::Writer {
    std::shared_ptr<rkPacedFigures> figures;
    // The cameras (playback streams) this thread serves, as indices into the drive's.
    std::vector<std::uint32_t> cameras;
    std::unique_ptr<rkPlatformThread> thread;
    bool started = false;
    // Set by finish when the thread had not ended by the deadline; the drive then counts as
    // unanswered.
    bool abandoned = false;
};

// What start builds for one drive. offsetsNs and states are indexed by camera, the two playback
// vectors by stream.
struct rkRecordingRun::DriveRun {
    const rkDriveConfig* config = nullptr;
    int srNo = 0;
    std::uint32_t cameras = 0;
    std::uint32_t payloadSize = 0;
    std::uint32_t recordBytes = 0;
    std::vector<std::int64_t> offsetsNs;
    std::vector<std::shared_ptr<rkStreamRoleState>> states;
    std::vector<Writer> writers;
    // The playback streams, each with the offset of the camera it plays.
    std::vector<std::int64_t> playbackOffsetsNs;
    std::vector<std::shared_ptr<rkStreamRoleState>> playbackStates;
    std::vector<Writer> readers;
    // Why the played files could not be recorded; playback does not start then.
    std::string playbackFailure;
    // One end time shared by the drive's writers and readers; finish stores an earlier one when
    // the run is stopped early.
    std::shared_ptr<std::atomic<std::int64_t>> endNs;
};

rkRecordingRun::rkRecordingRun(std::span<const rkDriveConfig> drives, Settings settings) : settings_(settings)
{
    for (const rkDriveConfig& config : drives)
        if (rkThroughputRun::participates(config)) drives_.push_back(&config);
}

rkRecordingRun::~rkRecordingRun()
{
    // A run still going is ended as aborted, so its threads are asked to stop before their records
    // go.
    if (running_) finish(true);
}

std::chrono::steady_clock::time_point rkRecordingRun::startedAt() const
{
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(startNs_));
}

std::int64_t rkRecordingRun::elapsedMs() const
{
    // Negative during the lead, as the start lies ahead of the clock until then.
    return (rkPacedNowNs() - startNs_) / 1'000'000;
}

void rkRecordingRun::start()
{
    const std::uint32_t fps = settings_.fps;
    runs_.clear();
    std::vector<rkPayload> payloads;
    int srNo = 0;
    for (const rkDriveConfig* config : drives_) {
        auto run = std::make_unique<DriveRun>();
        run->config = config;
        run->srNo = ++srNo;
        run->cameras = config->cameraCount();
        // Rounded up to a whole byte: 4096 kbps at 25 fps gives 4096 * 128 / 25 = 20971.52, so
        // each frame carries 20972 bytes.
        run->payloadSize = static_cast<std::uint32_t>(std::ceil(config->bitrateKbps() * 128.0 / fps));
        run->recordBytes = run->payloadSize + rkTestDataLayout::kHeaderBytes;
        payloads.push_back(rkCameraStream::makePayload(run->payloadSize));
        for (std::uint32_t c = 0; c < run->cameras; ++c) {
            run->offsetsNs.push_back(rkPacedSchedule::offsetNs(c, run->cameras, fps));
            run->states.push_back(std::make_shared<rkStreamRoleState>());
        }
        if (settings_.playback > 0 && run->cameras > 0) recordPlaybackFiles(*run, payloads.back(), run->payloadSize);
        runs_.push_back(std::move(run));
    }
    // Taken after the playback files of all drives are recorded, so that recording them does not
    // eat into the run. One start time serves every drive.
    startNs_ = rkPacedNowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(kLead).count();
    const std::int64_t endNs = startNs_ + std::int64_t{settings_.seconds} * rkPacedSchedule::kNsPerSecond;
    for (std::size_t d = 0; d < runs_.size(); ++d) {
        DriveRun& run = *runs_[d];
        const rkDriveConfig* config = run.config;
        run.endNs = std::make_shared<std::atomic<std::int64_t>>(endNs);
        // A drive with fewer than four cameras gets one writer for each, so no thread is left
        // without a camera.
        const std::uint32_t writers = std::min(run.cameras, kWritersPerDrive);
        run.writers.resize(writers);
        for (std::uint32_t w = 0; w < writers; ++w) {
            Writer& writer = run.writers[w];
            rkPacedJob job;
            job.drivePath = config->driveNameText();
            // Cameras are dealt out in turn: with 10 cameras and 4 writers, writer 0 serves 0, 4
            // and 8, and writer 3 serves 3 and 7. The names, offsets and states are pushed
            // together and so share one index within the job.
            for (std::uint32_t c = w; c < run.cameras; c += writers) {
                writer.cameras.push_back(c);
                job.names.push_back(rkFormat(rkDriveConfig::kWriterNameFormat, static_cast<int>(c)));
                job.offsetsNs.push_back(run.offsetsNs[c]);
                job.states.push_back(run.states[c]);
            }
            job.payload = payloads[d];
            job.payloadSize = run.payloadSize;
            job.fps = fps;
            job.capacity = rkPacedSchedule::capacityFor(settings_.bufferMs, fps);
            job.startNs = startNs_;
            job.reserveMB = settings_.reserveMB;
            // With 16 cameras each looks after 4 MB; with 100 the share of 0.64 MB is raised to 1
            // MB.
            job.reserveCheckMB = std::max(kSmallestStretchMB, kDriveStretchMB / run.cameras);
            writer.figures =
                std::make_shared<rkPacedFigures>(static_cast<std::uint32_t>(writer.cameras.size()), settings_.seconds,
                                                 startNs_, rkPacedSchedule::kNsPerSecond / fps);
            job.figures = writer.figures;
            job.endNs = run.endNs;
            writer.thread = std::make_unique<rkPlatformThread>();
            // The job moves into the thread's function, and its shared pointers keep the figures,
            // states and end time alive even if the thread outlasts this run. A thread that fails
            // to start is not fatal here: started is then false and figuresOf gives that as the
            // drive's reason.
            writer.started = writer.thread->start(
                [job = std::move(job)](const std::atomic<bool>& stop) { pacedWriterThreadMain(job, stop); },
                rkCameraStream::kThreadStackBytes);
        }
        if (run.playbackFailure.empty()) startPlayback(run);
    }
    statusText_ = "Processing...";
    progressText_.clear();
    resultText_.clear();
    judged_.clear();
    problem_ = false;
    outcome_ = {};
    running_ = true;
}

// Stream s plays camera s of the drive (round again when there are more streams than cameras).
void rkRecordingRun::recordPlaybackFiles(DriveRun& run, const rkPayload& payload, std::uint32_t payloadSize)
{
    // A 300 s run records 60 s of file, a 10 s run records 10 s, and 0 still records 1 s.
    const std::uint32_t seconds = std::clamp<std::uint32_t>(settings_.seconds, 1, kPlaybackFileSeconds);
    const std::uint32_t files = std::min(settings_.playback, run.cameras);
    for (std::uint32_t c = 0; c < files && run.playbackFailure.empty(); ++c) {
        const std::string name = rkFormat(rkDriveConfig::kReaderNameFormat, static_cast<int>(c));
        try {
            // A false return and an exception are told apart in the text: no folder, or a failed
            // write with its system error code. Either one ends the loop and keeps start from
            // launching the readers.
            if (!rkPlaybackRecord(run.config->driveNameText(), name, payload, payloadSize, settings_.fps, seconds))
                run.playbackFailure = rkStreamFailureText(rkStreamFailure::folderUnavailable, 0);
        } catch (const std::system_error& error) {
            run.playbackFailure = rkStreamFailureText(rkStreamFailure::writeFailed, error.code().value());
        }
    }
}

void rkRecordingRun::startPlayback(DriveRun& run)
{
    const std::uint32_t streams = settings_.playback;
    const std::uint32_t readers = std::min(streams, kWritersPerDrive);
    for (std::uint32_t s = 0; s < streams; ++s) {
        // With 3 cameras, stream 4 takes the file and offset of camera 1.
        run.playbackOffsetsNs.push_back(run.offsetsNs[s % run.cameras]);
        run.playbackStates.push_back(std::make_shared<rkStreamRoleState>());
    }
    run.readers.resize(readers);
    for (std::uint32_t r = 0; r < readers; ++r) {
        Writer& reader = run.readers[r];
        rkPlaybackJob job;
        job.drivePath = run.config->driveNameText();
        for (std::uint32_t s = r; s < streams; s += readers) {
            // For a reader these are stream numbers, which playbackOf uses to find the offsets;
            // they can exceed the camera count.
            reader.cameras.push_back(s);
            job.names.push_back(rkFormat(rkDriveConfig::kReaderNameFormat, static_cast<int>(s % run.cameras)));
            job.offsetsNs.push_back(run.playbackOffsetsNs[s]);
            job.states.push_back(run.playbackStates[s]);
        }
        job.recordBytes = run.recordBytes;
        job.fps = settings_.fps;
        job.startNs = startNs_;
        reader.figures =
            std::make_shared<rkPacedFigures>(static_cast<std::uint32_t>(reader.cameras.size()), settings_.seconds,
                                             startNs_, rkPacedSchedule::kNsPerSecond / settings_.fps);
        job.figures = reader.figures;
        job.endNs = run.endNs;
        reader.thread = std::make_unique<rkPlatformThread>();
        reader.started = reader.thread->start(
            [job = std::move(job)](const std::atomic<bool>& stop) { playbackThreadMain(job, stop); },
            rkCameraStream::kThreadStackBytes);
    }
}

std::string rkRecordingRun::dropReason(std::uint64_t dropped, double longestStallMs, double atMs)
{
    // Whole seconds, rounded down: 41,250 ms shows as 00:41. Minutes are not carried into hours,
    // so 3,725 s shows as 62:05.
    const auto at = static_cast<long long>(std::max(atMs, 0.0) / 1000.0);
    return rkFormat("%llu frame%s dropped; longest stall %.1f s at %02lld:%02lld",
                    static_cast<unsigned long long>(dropped), dropped == 1 ? "" : "s", longestStallMs / 1000.0, at / 60,
                    at % 60);
}

std::string rkRecordingRun::lateReason(std::uint64_t late, std::uint64_t due, double worstMs)
{
    return rkFormat("%llu of %llu frame%s late; worst %.1f s behind", static_cast<unsigned long long>(late),
                    static_cast<unsigned long long>(due), due == 1 ? "" : "s", worstMs / 1000.0);
}

rkRecordingRun::Playback rkRecordingRun::playbackOf(const DriveRun& run, std::int64_t endNs) const
{
    Playback playback;
    playback.streams = settings_.playback;
    if (settings_.playback == 0) return playback;
    // The first cause found is kept: a file that could not be recorded, a reader not started or
    // one that did not stop, then a stream's own failure. Late frames are added to it at the end.
    playback.reason = run.playbackFailure;
    rkPacedFigures::Totals totals;
    // Streams listed reader by reader, to match the order in which the figures are added up: 6
    // streams on 4 readers give 0, 4, 1, 5, 2, 3.
    std::vector<std::uint32_t> streamOrder;
    for (const Writer& reader : run.readers) {
        if (reader.figures) reader.figures->addTo(totals, endNs);
        streamOrder.insert(streamOrder.end(), reader.cameras.begin(), reader.cameras.end());
        if (!reader.started && playback.reason.empty())
            playback.reason = rkStreamFailureText(rkStreamFailure::notStarted, 0);
        if (reader.abandoned && playback.reason.empty()) playback.reason = rkStreamStallText(stopWaited_);
    }
    const std::int64_t sinceStart = std::max<std::int64_t>(endNs - startNs_, 0);
    const std::int64_t period = rkPacedSchedule::kNsPerSecond / settings_.fps;
    playback.framesPlayed = totals.written;
    playback.framesLate = totals.late;
    std::int64_t worstNs = totals.maxLatenessNs;
    for (std::size_t i = 0; i < streamOrder.size() && i < totals.writtenByCamera.size(); ++i) {
        const std::int64_t offset = run.playbackOffsetsNs[streamOrder[i]];
        playback.framesDue += rkPacedSchedule::framesDueBy(sinceStart - 1, offset, settings_.fps);
        // A frame not read at all by one frame period after its due time is as late as one read
        // then; the oldest of them is behind by the time since its due time.
        const std::uint64_t dueLate = rkPacedSchedule::framesDueBy(sinceStart - period - 1, offset, settings_.fps);
        const std::uint64_t played = totals.writtenByCamera[i];
        // At 25 fps with offset 0 and 100 frames played, the oldest unread frame was due at 4.0 s;
        // at 5.0 s it is 1.0 s behind. The check also keeps the unsigned subtraction from
        // wrapping.
        if (dueLate > played) {
            playback.framesLate += dueLate - played;
            const std::int64_t oldestDue =
                offset + static_cast<std::int64_t>(played) * rkPacedSchedule::kNsPerSecond / settings_.fps;
            worstNs = std::max(worstNs, sinceStart - oldestDue);
        }
    }
    // The percentiles come from the recorded figures alone; the maximum below also takes in frames
    // not read yet.
    playback.latenessP50Ms = totals.percentileNs(0.5) / kNsPerMs;
    playback.latenessP99Ms = totals.percentileNs(0.99) / kNsPerMs;
    playback.latenessP999Ms = totals.percentileNs(0.999) / kNsPerMs;
    playback.latenessMaxMs = worstNs / kNsPerMs;
    for (const auto& state : run.playbackStates) {
        if (!playback.reason.empty()) break;
        playback.reason = state->failureText();
    }
    if (playback.framesLate > 0) {
        const std::string late = lateReason(playback.framesLate, playback.framesDue, playback.latenessMaxMs);
        playback.reason = playback.reason.empty() ? late : playback.reason + "; " + late;
    }
    playback.ok = playback.reason.empty();
    return playback;
}

rkRecordingRun::Drive rkRecordingRun::figuresOf(const DriveRun& run, std::int64_t endNs, bool withSeries) const
{
    const rkDriveConfig& config = *run.config;
    Drive drive;
    drive.srNo = run.srNo;
    drive.drive = config.driveNameText();
    drive.cameras = run.cameras;
    drive.bitrateKbps = config.bitrateKbps();
    drive.expectedMBps = rkStorageSpace::expectedThroughputMBps(config);
    rkPacedFigures::Totals totals;
    for (const Writer& writer : run.writers)
        if (writer.figures) writer.figures->addTo(totals, endNs);
    const std::int64_t sinceStart = std::max<std::int64_t>(endNs - startNs_, 0);
    for (const std::int64_t offset : run.offsetsNs)
        drive.framesDue += rkPacedSchedule::framesDueBy(sinceStart - 1, offset, settings_.fps);
    drive.framesWritten = totals.written;
    drive.framesDropped = totals.dropped;
    drive.framesLate = totals.late;
    // Held at 0 because the counts are unsigned and a plain subtraction would wrap if more frames
    // were settled than due.
    drive.framesWaiting =
        drive.framesDue > totals.written + totals.dropped ? drive.framesDue - totals.written - totals.dropped : 0;
    drive.latenessP50Ms = totals.percentileNs(0.5) / kNsPerMs;
    drive.latenessP99Ms = totals.percentileNs(0.99) / kNsPerMs;
    drive.latenessP999Ms = totals.percentileNs(0.999) / kNsPerMs;
    drive.latenessMaxMs = totals.maxLatenessNs / kNsPerMs;
    drive.longestStallMs = totals.longestStallNs / kNsPerMs;
    drive.longestStallAtMs = totals.longestStallFromNs / kNsPerMs;
    // For 4096 kbps over 60 s this is 4096 * 128 * 60 = 31,457,280 bytes, payload only, while the
    // lowest and highest below include the record headers.
    drive.expectedBytesPerCamera = config.bitrateKbps() * 128.0 * static_cast<double>(sinceStart) / 1e9;
    if (!totals.writtenByCamera.empty()) {
        const auto [lowest, highest] =
            std::minmax_element(totals.writtenByCamera.begin(), totals.writtenByCamera.end());
        drive.lowestBytesPerCamera = *lowest * run.recordBytes;
        drive.highestBytesPerCamera = *highest * run.recordBytes;
    }
    if (withSeries) {
        // Only the seconds the run lasted.
        const auto seconds =
            static_cast<std::size_t>((sinceStart + rkPacedSchedule::kNsPerSecond - 1) / rkPacedSchedule::kNsPerSecond);
        // A run stopped after 2.5 s gives 3 entries, the last for a part second.
        for (std::size_t s = 0; s < seconds && s < totals.worstNsBySecond.size(); ++s) {
            drive.worstLatenessMsBySecond.push_back(totals.worstNsBySecond[s] / kNsPerMs);
            drive.droppedBySecond.push_back(totals.droppedBySecond[s]);
        }
    }
    for (const Writer& writer : run.writers) {
        if (!writer.started && drive.reason.empty()) drive.reason = rkStreamFailureText(rkStreamFailure::notStarted, 0);
        if (writer.abandoned && drive.reason.empty()) drive.reason = rkStreamStallText(stopWaited_);
        drive.unanswered = drive.unanswered || writer.abandoned;
    }
    // A reader that did not stop marks the whole drive as unanswered, yet the reason goes to the
    // playback's verdict and not to the recording's.
    for (const Writer& reader : run.readers) drive.unanswered = drive.unanswered || reader.abandoned;
    for (const auto& state : run.states) {
        if (!drive.reason.empty()) break;
        drive.reason = state->failureText();
    }
    // Dropped frames fail the recording; late ones are only counted, unlike in playbackOf, where a
    // single late frame fails the playback.
    if (drive.framesDropped > 0) {
        const std::string drops = dropReason(drive.framesDropped, drive.longestStallMs, drive.longestStallAtMs);
        drive.reason = drive.reason.empty() ? drops : drive.reason + "; " + drops;
    }
    drive.ok = drive.reason.empty();
    drive.playback = playbackOf(run, endNs);
    return drive;
}

std::vector<rkRecordingRun::Drive> rkRecordingRun::sample() const
{
    std::vector<Drive> drives;
    // Held at the planned end, so a sample taken while the run winds down does not count frames
    // due after it.
    const std::int64_t now =
        std::min(rkPacedNowNs(), startNs_ + std::int64_t{settings_.seconds} * rkPacedSchedule::kNsPerSecond);
    for (const auto& run : runs_) drives.push_back(figuresOf(*run, now, false));
    return drives;
}

void rkRecordingRun::showProgress()
{
    progressText_ = rkThroughputRun::progressText(static_cast<std::int32_t>(std::max<std::int64_t>(elapsedMs(), 0)),
                                                  settings_.seconds);
}

void rkRecordingRun::finish(bool aborted)
{
    const std::int64_t plannedEnd = startNs_ + std::int64_t{settings_.seconds} * rkPacedSchedule::kNsPerSecond;
    // For a 60 s run, finish at 61 s ends it at 60 s and at 20 s ends it at 20 s. During the lead
    // it ends at the start itself, with a length of 0.
    const std::int64_t endNs = std::max(startNs_, std::min(plannedEnd, rkPacedNowNs()));
    // All threads on all drives are asked to stop before any is waited for, so they wind down side
    // by side within one timeout.
    for (auto& run : runs_) {
        run->endNs->store(endNs);
        for (Writer& writer : run->writers) writer.thread->requestStop();
        for (Writer& reader : run->readers) reader.thread->requestStop();
    }
    auto deadline = std::chrono::steady_clock::now() + stopTimeout_;
    stopWaited_ = stopTimeout_;
    const auto anyRunning = [this] {
        for (const auto& run : runs_) {
            for (const Writer& writer : run->writers)
                if (writer.thread->isRunning()) return true;
            for (const Writer& reader : run->readers)
                if (reader.thread->isRunning()) return true;
        }
        return false;
    };
    // Watched rather than waited on thread by thread, so that a Ctrl-C that comes during the wait
    // cuts it, once, to what the user's short wait leaves.
    bool cut = false;
    for (auto now = std::chrono::steady_clock::now(); now < deadline && anyRunning();
         now = std::chrono::steady_clock::now()) {
        // The cut can only bring the deadline forward. With 8 s still to wait and 2 s left by
        // stopCut_, the deadline becomes 2 s from now, and stopCut_ is not asked again.
        if (const auto left = !cut && stopCut_ ? stopCut_() : std::nullopt; left && now + *left < deadline) {
            cut = true;
            deadline = now + *left;
            stopWaited_ = *left;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kStopPoll, deadline - now));
    }
    // The abandoned marks must be set before figuresOf runs, which turns them into reasons.
    for (auto& run : runs_)
        for (Writer& writer : run->writers)
            writer.abandoned = writer.thread->stopBy(deadline) == rkPlatformThread::StopResult::abandoned;
    for (auto& run : runs_)
        for (Writer& reader : run->readers)
            reader.abandoned = reader.thread->stopBy(deadline) == rkPlatformThread::StopResult::abandoned;
    judged_.clear();
    problem_ = false;
    for (const auto& run : runs_) {
        // Judged at endNs and not at the current time, so the wait for the threads adds no due
        // frames.
        judged_.push_back(figuresOf(*run, endNs, true));
        problem_ = problem_ || !judged_.back().ok || !judged_.back().playback.ok;
    }
    running_ = false;
    outcome_ = aborted ? rkRunOutcome::aborted() : rkRunOutcome::complete();
    statusText_ = outcome_.status();
    if (!aborted) progressText_ = "100% complete.";
    resultText_ = problem_ ? kProblem : "Recording OK";
}

void rkRecordingRun::failDrive(const std::string& drive, const std::string& reason)
{
    for (Drive& judged : judged_) {
        if (judged.drive != drive) continue;
        judged.ok = false;
        // Replaces an earlier reason, such as dropped frames; the playback's own verdict is left
        // as it was.
        judged.reason = reason;
        problem_ = true;
    }
    if (problem_) resultText_ = kProblem;
}

std::vector<std::string> rkRecordingRun::failChangedDrives(std::chrono::milliseconds wait)
{
    std::vector<std::string> asked;
    // Drives that passed are asked, and so are those with dropped frames, as a changed folder
    // would outweigh that reason. One that did not answer the stop is left alone.
    for (const Drive& drive : judged_)
        if ((drive.reason.empty() || drive.framesDropped > 0) && !drive.unanswered) asked.push_back(drive.drive);
    const std::vector<std::string> changed = rkRunChangedDrives(std::move(asked), wait);
    for (const std::string& drive : changed) failDrive(drive, rkThroughputRun::kChangedReason);
    return changed;
}

std::uint64_t rkRecordingRun::framesWritten() const
{
    std::uint64_t written = 0;
    // Counts the recording writers and not the playback readers, so playback going on does not
    // hide a stuck recording.
    for (const auto& run : runs_)
        for (const Writer& writer : run->writers)
            if (writer.figures) written += writer.figures->written();
    return written;
}

void rkRecordingRun::noteHeadroom(const std::string& drive, Headroom headroom)
{
    for (Drive& judged : judged_)
        if (judged.drive == drive) judged.headroom = headroom;
}
