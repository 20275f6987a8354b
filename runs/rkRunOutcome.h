#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How a run ended, whichever it was (throughput test, recording check, file copy, merge): the one
// value its status line, its JSON "outcome" and its closing lines come from. Only a complete run
// proves anything: one stopped part-way has the figures so far, whatever they say, and one that
// failed before its timed phase measured nothing, for the reason it carries.
class rkRunOutcome {
public:
    enum class Kind {
        // Not ended yet, or not started.
        unfinished,
        // Ran to its end.
        complete,
        // Stopped (Ctrl-C, SIGTERM, SIGHUP, "Stop Test") before or during its timed phase.
        aborted,
        // A step before the timed phase failed: the validation, the fill, the drives' volumes.
        failedValidation,
        // The drives were ready only after the start time asked for.
        failedToStart,
    };

    rkRunOutcome() = default;
    static rkRunOutcome complete() { return {Kind::complete, {}}; }
    static rkRunOutcome aborted() { return {Kind::aborted, {}}; }
    static rkRunOutcome failedValidation(std::string reason) { return {Kind::failedValidation, std::move(reason)}; }
    static rkRunOutcome failedToStart(std::string reason) { return {Kind::failedToStart, std::move(reason)}; }

    Kind kind() const { return kind_; }
    // Why a failed run failed, as its last line says it; empty for any other.
    const std::string& reason() const { return reason_; }
    bool ended() const { return kind_ != Kind::unfinished; }
    bool failed() const { return kind_ == Kind::failedValidation || kind_ == Kind::failedToStart; }
    // Stopped, or not ended yet: whatever it measured is no more than figures so far.
    bool cutShort() const { return kind_ == Kind::aborted || kind_ == Kind::unfinished; }
    bool operator==(const rkRunOutcome&) const = default;

    // The words the reports and scripts know it by, the JSON's "outcome": "complete", "aborted" or
    // "failed before the timed phase". A run that has not ended proves no more than a stopped one:
    // "aborted".
    const char* field() const;
    // Those words read back, a failure as a failed validation without its reason; nothing for any
    // other text.
    static std::optional<rkRunOutcome> parse(std::string_view text);
    // The status line a run ends with: "Processing Complete" after it ran to its end, "Processing
    // Aborted" for any other end.
    const char* status() const;

    // "Stopped after 3 of 10 seconds".
    static std::string stoppedAfter(std::uint32_t secondsRun, std::uint32_t seconds);
    // "Stopped after 3 of 10 seconds: not proven": what every face says of a timed phase stopped early.
    static std::string notProven(std::uint32_t secondsRun, std::uint32_t seconds);

private:
    rkRunOutcome(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}

    Kind kind_ = Kind::unfinished;
    std::string reason_;
};
