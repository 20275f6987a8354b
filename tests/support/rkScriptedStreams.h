#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runs/rkRunStreams.h"

// Streams whose figures and stops a test writes down beforehand, for the rules of a run over them:
// no thread and no drive, so a run over them waits for nothing but its own stop deadline. Each
// direction is known by its drive's name; what the run does to them is written to events in order.
class rkScriptedStreams : public rkRunStreams {
public:
    static constexpr int kNeverStops = -1;
    static constexpr const char* kGivenUp = "The drive did not respond within 5 seconds of the stop";

    struct Script {
        Sample running;  // what it shows while it runs
        Sample atStop;   // what it shows asked for its figures at its stop
        // How many more looks at it (isRunning) find it running once it has been asked to stop;
        // kNeverStops: a drive that stalls, given up at the deadline with kGivenUp.
        int looksAfterStop = 0;
    };

    // Figures of a direction that has moved `mbps` on average over ten seconds.
    static Sample averaging(double mbps);

    // A direction that is not scripted runs with zero figures and stops when asked.
    void script(const std::string& drive, Direction direction, Script script);

    void start(rkDriveConfig& drive, rkTestMode mode, const rkStreamStartGate& gate) override;
    bool isRunning(const rkDriveConfig& drive, Direction direction) const override;
    void requestStop(const rkDriveConfig& drive, Direction direction) override;
    void stopBy(const rkDriveConfig& drive, Direction direction,
                std::chrono::steady_clock::time_point deadline) override;
    Sample sample(const rkDriveConfig& drive, Direction direction, bool atStop) const override;

    // "start", "stop asked", "ended" (found stopped for the first time), "waited" (stopBy), "given
    // up" and "judged" (sampled at its stop), each followed by the drive and the direction:
    // "judged /b/ write".
    mutable std::vector<std::string> events;
    // Every deadline the run waited against, in order.
    std::vector<std::chrono::steady_clock::time_point> deadlines;

    // The place of an event in events; events.size() when it never happened.
    std::size_t indexOf(const std::string& event) const;

private:
    struct Stream {
        Script script;
        bool started = false;
        bool stopAsked = false;
        bool ended = false;
        bool givenUp = false;
        int looksLeft = 0;
    };
    Stream& stream(const rkDriveConfig& drive, Direction direction) const;
    void note(const char* what, const rkDriveConfig& drive, Direction direction) const;

    // A look at a stream moves its script on, so even the const calls change it.
    mutable std::map<std::pair<std::string, Direction>, Stream> streams_;
};
