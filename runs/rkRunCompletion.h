#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How far a test got. Only a complete test proves anything: the figures of one stopped part-way
// are those so far, whatever they say, and one that failed before its timed phase measured nothing.
enum class rkRunCompletion {
    complete,
    // Stopped (Ctrl-C, SIGTERM, SIGHUP, "Stop Test") before or during its timed phase.
    aborted,
    failedBeforeTimedPhase,
};

namespace rkRunCompletionText {

// The words the reports and scripts know it by, the JSON's "outcome": "complete", "aborted" or
// "failed before the timed phase".
const char* of(rkRunCompletion completion);
// Those words read back; nothing for any other text.
std::optional<rkRunCompletion> parse(std::string_view text);
// The status line a test ends with: "Processing Complete" after a whole timed phase, "Processing
// Aborted" for any other end.
const char* status(rkRunCompletion completion);
// "Stopped after 3 of 10 seconds".
std::string stoppedAfter(std::uint32_t secondsRun, std::uint32_t seconds);
// "Stopped after 3 of 10 seconds: not proven": what every face says of a timed phase stopped early.
std::string notProven(std::uint32_t secondsRun, std::uint32_t seconds);

}  // namespace rkRunCompletionText
