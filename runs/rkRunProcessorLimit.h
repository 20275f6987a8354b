#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Tells whether a run's figures were held back by this computer's processor rather than by its
// drives: over the timed phase the process kept busy nearly all the processors its stream threads
// could use, while a drive still had time with nothing to do. It errs towards silence: a drive
// whose busy time is unknown, or a phase too short to judge, is never put down to the processor.
class rkRunProcessorLimit {
public:
    static constexpr const char* kReason = "limited by this computer's processor, not the drive";
    // Processor time, as a share of the processors the threads could use, that counts as busy.
    static constexpr double kBusyProcessors = 0.85;
    // A drive busy for less than this share of the phase still had time to spare.
    static constexpr double kBusyDrive = 0.9;
    static constexpr std::int64_t kShortestPhaseMs = 2000;

    // At the start of the timed phase, with the drive roots in plan order.
    void begin(const std::vector<std::string>& drivePaths);
    // At its end, with the number of stream threads the run started.
    void end(unsigned streamThreads);
    // Whether the drive at this index (plan order of begin) was held back by the processor.
    bool limited(std::size_t drive) const;

    static bool processorBound(std::int64_t phaseMs, std::int64_t cpuMs, unsigned processors, unsigned threads);
    static bool driveHadTimeToSpare(std::int64_t phaseMs, std::int64_t busyMs);

private:
    struct Drive {
        std::string path;
        bool known = false;
        std::int64_t busyMs = 0;
        bool limited = false;
    };
    std::vector<Drive> drives_;
    std::int64_t startMs_ = 0;
    std::int64_t startCpuMs_ = 0;
};
