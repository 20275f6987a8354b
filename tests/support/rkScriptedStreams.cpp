/*
 * Plays back scripted streams to a run without threads or drives, and logs each step in events.
 * State is kept per drive name and direction: start resets it, a stop request sets how many more
 * looks find the stream running, and isRunning counts them down until it notes the end. stopBy
 * finishes whatever is left, by sleeping to the deadline if the stream never stops.
 */
#include "support/rkScriptedStreams.h"

#include <algorithm>
#include <thread>

#include "drives/rkDriveConfig.h"

void rkScriptedStreams::script(const std::string& drive, Direction direction, Script script)
{
    streams_[{drive, direction}].script = std::move(script);
}

rkScriptedStreams::Stream& rkScriptedStreams::stream(const rkDriveConfig& drive, Direction direction) const
{
    // A direction not seen before is inserted with a default script and counts as not started. The
    // name must equal the one given to script().
    return streams_[{drive.driveNameText(), direction}];
}

void rkScriptedStreams::note(const char* what, const rkDriveConfig& drive, Direction direction) const
{
    events.push_back(std::string(what) + " " + drive.driveNameText() +
                     (direction == Direction::write ? " write" : " read"));
}

std::size_t rkScriptedStreams::indexOf(const std::string& event) const
{
    return static_cast<std::size_t>(std::find(events.begin(), events.end(), event) - events.begin());
}

void rkScriptedStreams::start(rkDriveConfig& drive, rkTestMode mode, const rkStreamStartGate&)
{
    for (const Direction direction : {Direction::write, Direction::read}) {
        if (direction == Direction::write ? !rkModeMeasuresWrite(mode) : !rkModeMeasuresRead(mode)) continue;
        Stream& s = stream(drive, direction);
        // Clears every flag from an earlier run but keeps the script, so the same streams can be
        // started again.
        s = Stream{s.script};
        s.started = true;
        note("start", drive, direction);
    }
}

bool rkScriptedStreams::isRunning(const rkDriveConfig& drive, Direction direction) const
{
    Stream& s = stream(drive, direction);
    if (!s.started || s.ended) return false;
    if (!s.stopAsked || s.script.looksAfterStop == kNeverStops) return true;
    // With looksAfterStop at 2, two looks after the request return true and the third notes the
    // end. Later looks return above, so "ended" is noted once.
    if (s.looksLeft-- > 0) return true;
    s.ended = true;
    note("ended", drive, direction);
    return false;
}

void rkScriptedStreams::requestStop(const rkDriveConfig& drive, Direction direction)
{
    Stream& s = stream(drive, direction);
    if (!s.started || s.ended || s.stopAsked) return;
    s.stopAsked = true;
    s.looksLeft = s.script.looksAfterStop;
    note("stop asked", drive, direction);
}

void rkScriptedStreams::stopBy(const rkDriveConfig& drive, Direction direction,
                               std::chrono::steady_clock::time_point deadline)
{
    Stream& s = stream(drive, direction);
    if (!s.started) return;
    note("waited", drive, direction);
    deadlines.push_back(deadline);
    // Does nothing if a stop was already asked, so the looks left are not refilled.
    requestStop(drive, direction);
    // This look counts as well: with looksAfterStop at 0 it ends the stream and notes it.
    if (s.ended || !isRunning(drive, direction)) return;
    if (s.script.looksAfterStop != kNeverStops) {
        // It ends within the wait.
        s.ended = true;
        note("ended", drive, direction);
        return;
    }
    // A stream that never stops holds the wait to its deadline and is given up there, as a real
    // one stalled in a drive is.
    std::this_thread::sleep_until(deadline);
    s.ended = s.givenUp = true;
    note("given up", drive, direction);
}

rkRunStreams::Sample rkScriptedStreams::averaging(double mbps)
{
    constexpr std::int64_t kSpanMs = 10000;
    Sample sample;
    // 2 MB/s becomes 20 MB moved in 10000 ms.
    sample.moved = {true, mbps * kSpanMs / 1000.0, 0, kSpanMs};
    return sample;
}

rkRunStreams::Sample rkScriptedStreams::sample(const rkDriveConfig& drive, Direction direction, bool atStop) const
{
    const Stream& s = stream(drive, direction);
    if (atStop) note("judged", drive, direction);
    Sample sample = atStop ? s.script.atStop : s.script.running;
    // Replaces any scripted failure, in running samples too.
    if (s.givenUp) sample.failure = kGivenUp;
    return sample;
}
