/*
 * Models cameras that deliver frames at a fixed rate into bounded buffers and tells a single
 * writer which frame is next. A heap holds one entry per available camera, keyed by its oldest
 * waiting frame or, with none, its next arrival. next takes a camera out, and written, lost or
 * retire must end that turn before another frame is given. Arrivals are worked out from the clock
 * when a camera is touched, and those without room go to the figures as dropped.
 */
#include "engine/rkPacedSchedule.h"

#include <algorithm>
#include <limits>

#include "engine/rkPacedFigures.h"

namespace {

// The reversed comparison makes the standard max-heap yield the earliest key; equal times go to
// the lower camera number.
bool later(const auto& a, const auto& b)
{
    return a.keyNs > b.keyNs || (a.keyNs == b.keyNs && a.camera > b.camera);
}

}  // namespace

rkPacedSchedule::rkPacedSchedule(std::int64_t startNs, std::uint32_t fps, std::vector<std::int64_t> offsetsNs,
                                 std::uint32_t capacity, rkPacedFigures& figures)
    : startNs_(startNs),
      fps_(std::max<std::uint32_t>(fps, 1)),
      capacity_(std::max<std::uint32_t>(capacity, 1)),
      figures_(figures)
{
    cameras_.resize(offsetsNs.size());
    for (std::size_t i = 0; i < offsetsNs.size(); ++i) {
        cameras_[i].offsetNs = offsetsNs[i];
        // Counting starts at the camera's first due time, so the wait before it is no stall.
        cameras_[i].lastMoveNs = startNs + offsetsNs[i];
        push(static_cast<std::uint32_t>(i));
    }
}

std::uint32_t rkPacedSchedule::capacityFor(std::uint32_t bufferMs, std::uint32_t fps)
{
    // The product is taken in 64 bits and rounded down, but never below one frame: 500 ms at 25
    // fps gives 12, 20 ms gives 1.
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(std::uint64_t{bufferMs} * fps / 1000), 1);
}

std::int64_t rkPacedSchedule::offsetNs(std::uint32_t index, std::uint32_t count, std::uint32_t fps)
{
    if (count == 0 || fps == 0) return 0;
    // Spreads the cameras evenly over one frame period: at 25 fps with 4 cameras, index 1 starts
    // 10 ms in and index 3 starts 30 ms in.
    return static_cast<std::int64_t>(index) * kNsPerSecond / fps / count;
}

std::uint64_t rkPacedSchedule::framesDueBy(std::int64_t sinceStartNs, std::int64_t offsetNs, std::uint32_t fps)
{
    // A frame due exactly now counts. At 25 fps, x = 39999999 gives 1 frame and x = 40000000 gives
    // 2.
    const std::int64_t x = sinceStartNs - offsetNs;
    if (x < 0) return 0;
    // Frame k is due at floor(k * 1e9 / fps) after the offset: those with k < (x + 1) * fps / 1e9.
    return static_cast<std::uint64_t>(((x + 1) * static_cast<std::int64_t>(fps) + kNsPerSecond - 1) / kNsPerSecond);
}

std::int64_t rkPacedSchedule::dueNs(const Camera& camera, std::uint64_t frame) const
{
    // From the frame number each time, so that no rounding adds up over a long run.
    return startNs_ + camera.offsetNs + static_cast<std::int64_t>(frame) * kNsPerSecond / fps_;
}

std::int64_t rkPacedSchedule::keyOf(const Camera& camera) const
{
    return dueNs(camera, camera.waiting > 0 ? camera.runs[camera.head].first : camera.nextArrival);
}

// The key is fixed at this moment, so the camera's buffer must be up to date before the push and
// stay unchanged while its entry is in use.
void rkPacedSchedule::push(std::uint32_t camera)
{
    heap_.push_back({keyOf(cameras_[camera]), camera});
    std::push_heap(heap_.begin(), heap_.end(), [](const Entry& a, const Entry& b) { return later(a, b); });
}

std::int64_t rkPacedSchedule::nextNs() const
{
    return heap_.empty() ? std::numeric_limits<std::int64_t>::max() : heap_.front().keyNs;
}

// A full buffer keeps its old frames and loses the new ones. With capacity 3, frames 5 and 6
// waiting and 10 frames due, frame 7 is taken, 8 and 9 are dropped, and nextArrival becomes 10.
void rkPacedSchedule::admit(Camera& camera, std::int64_t nowNs)
{
    const std::uint64_t due = framesDueBy(nowNs - startNs_, camera.offsetNs, fps_);
    if (due <= camera.nextArrival) return;
    const std::uint64_t arriving = due - camera.nextArrival;
    const std::uint64_t room = camera.retired ? 0 : capacity_ - camera.waiting;
    const std::uint64_t taken = std::min(arriving, room);
    if (taken > 0) {
        // Frames with consecutive numbers extend the last run; after a gap left by drops a new run
        // begins, so frame numbers and due times stay right.
        if (camera.waiting > 0 && camera.runs.back().first + camera.runs.back().count == camera.nextArrival)
            camera.runs.back().count += taken;
        else
            camera.runs.push_back({camera.nextArrival, taken});
        camera.waiting += static_cast<std::uint32_t>(taken);
    }
    for (std::uint64_t frame = camera.nextArrival + taken; frame < due; ++frame) figures_.dropped(dueNs(camera, frame));
    camera.nextArrival = due;
}

bool rkPacedSchedule::next(std::int64_t nowNs, Frame& frame)
{
    if (taken_ || heap_.empty() || heap_.front().keyNs > nowNs) return false;
    std::pop_heap(heap_.begin(), heap_.end(), [](const Entry& a, const Entry& b) { return later(a, b); });
    current_ = heap_.back().camera;
    heap_.pop_back();
    Camera& camera = cameras_[current_];
    // The key has passed, so either a frame already waits or this call admits one, the capacity
    // being at least 1. The head run read below therefore exists.
    admit(camera, nowNs);
    taken_ = true;
    frame = {current_, dueNs(camera, camera.runs[camera.head].first)};
    return true;
}

void rkPacedSchedule::popHead(Camera& camera)
{
    Run& run = camera.runs[camera.head];
    ++run.first;
    // Used-up runs are skipped by index and cleared once all are used. The caller must make sure
    // that a frame is waiting.
    if (--run.count == 0) ++camera.head;
    --camera.waiting;
    if (camera.head == camera.runs.size()) {
        camera.runs.clear();
        camera.head = 0;
    }
}

void rkPacedSchedule::written(std::int64_t nowNs)
{
    if (!taken_) return;
    Camera& camera = cameras_[current_];
    // What came while the write ran found this frame still in the buffer.
    admit(camera, nowNs);
    const std::int64_t due = dueNs(camera, camera.runs[camera.head].first);
    // The buffer stood still from its last move, or from when this frame came if it came later.
    const std::int64_t stallFrom = std::max(camera.lastMoveNs, due);
    figures_.wrote(current_, due, nowNs, nowNs - stallFrom, stallFrom);
    camera.lastMoveNs = nowNs;
    popHead(camera);
    taken_ = false;
    // Only after popHead, since the key comes from the frame that is now at the head.
    push(current_);
}

// lastMoveNs stays as it was, so a lost frame does not end a stall. Frames that came meanwhile are
// admitted at a later call, after this one has freed its place.
void rkPacedSchedule::lost()
{
    if (!taken_) return;
    Camera& camera = cameras_[current_];
    figures_.dropped(dueNs(camera, camera.runs[camera.head].first));
    popHead(camera);
    taken_ = false;
    push(current_);
}

void rkPacedSchedule::retire()
{
    if (!taken_) return;
    Camera& camera = cameras_[current_];
    // The camera is not pushed back, so next never offers it again; with its room now 0, close
    // counts its later frames as dropped.
    camera.retired = true;
    // Nothing will write what waits in its buffer either.
    while (camera.waiting > 0) {
        figures_.dropped(dueNs(camera, camera.runs[camera.head].first));
        popHead(camera);
    }
    taken_ = false;
}

void rkPacedSchedule::close(std::int64_t endNs)
{
    // The run excludes its end, so a frame due exactly at endNs is not counted. Frames still
    // buffered are neither written nor dropped and remain visible through waiting.
    for (Camera& camera : cameras_) admit(camera, endNs - 1);
    heap_.clear();
    taken_ = false;
}

std::uint32_t rkPacedSchedule::waiting() const
{
    std::uint32_t total = 0;
    for (const Camera& camera : cameras_) total += camera.waiting;
    return total;
}
