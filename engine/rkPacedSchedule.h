#pragma once

#include <cstdint>
#include <vector>

class rkPacedFigures;

// The frames of the cameras one paced writer serves, on a schedule fixed at the start: frame k of
// camera c is due at start + offset(c) + k / fps. Each camera buffers at most `capacity` frames
// that are not yet written; a frame that arrives at a full buffer is dropped, as a recorder drops
// it. The writer takes the frame that has waited longest first. Arrivals are taken into a buffer
// when the writer next looks at that camera: nothing but the writer takes frames out, so the
// buffer holds then exactly what it would have held had each frame been taken in as it came.
class rkPacedSchedule {
public:
    static constexpr std::int64_t kNsPerSecond = 1'000'000'000;

    struct Frame {
        std::uint32_t camera = 0;
        std::int64_t dueNs = 0;
    };

    rkPacedSchedule(std::int64_t startNs, std::uint32_t fps, std::vector<std::int64_t> offsetsNs,
                    std::uint32_t capacity, rkPacedFigures& figures);

    // Frames a buffer of that many milliseconds holds at that rate; at least the one being written.
    static std::uint32_t capacityFor(std::uint32_t bufferMs, std::uint32_t fps);
    // Camera `index` of `count` starts this far into the frame period, so that the cameras of a
    // drive spread over it.
    static std::int64_t offsetNs(std::uint32_t index, std::uint32_t count, std::uint32_t fps);
    // How many frames of a camera with that offset are due by a time (since the start).
    static std::uint64_t framesDueBy(std::int64_t sinceStartNs, std::int64_t offsetNs, std::uint32_t fps);

    // When something is next to be done: the due time of the oldest frame waiting, or of the next
    // one to arrive; INT64_MAX when no camera is left.
    std::int64_t nextNs() const;
    // The frame to write next as of now, after its camera's arrivals up to now have been taken in
    // or dropped; false when nothing is due yet. The frame stays in its buffer until it is written.
    bool next(std::int64_t nowNs, Frame& frame);
    // The frame that next gave has been written, the write returning at nowNs.
    void written(std::int64_t nowNs);
    // The frame that next gave could not be written (no file took it): it is lost like a dropped one.
    void lost();
    // The camera of the frame next gave writes no more: that frame and every later one drop.
    void retire();
    // The run ends before endNs: every camera's arrivals until then are taken in or dropped; what
    // waits stays.
    void close(std::int64_t endNs);

    std::uint32_t cameras() const { return static_cast<std::uint32_t>(cameras_.size()); }
    std::uint32_t waiting() const;

private:
    struct Run {
        std::uint64_t first;
        std::uint64_t count;
    };
    struct Camera {
        std::int64_t offsetNs = 0;
        std::uint64_t nextArrival = 0;
        std::uint32_t waiting = 0;
        std::vector<Run> runs;  // the frames waiting, oldest first, from runs[head]
        std::size_t head = 0;
        std::int64_t lastMoveNs = 0;
        bool retired = false;
    };
    struct Entry {
        std::int64_t keyNs;
        std::uint32_t camera;
    };

    std::int64_t dueNs(const Camera& camera, std::uint64_t frame) const;
    std::int64_t keyOf(const Camera& camera) const;
    void admit(Camera& camera, std::int64_t nowNs);
    void popHead(Camera& camera);
    void push(std::uint32_t camera);

    std::int64_t startNs_;
    std::uint32_t fps_;
    std::uint32_t capacity_;
    rkPacedFigures& figures_;
    std::vector<Camera> cameras_;
    // A min-heap on the key; the camera whose frame is being written is out of it.
    std::vector<Entry> heap_;
    std::uint32_t current_ = 0;
    bool taken_ = false;
};
