/*
 * Maps five kinds of ending onto three report words and two status lines, and reads the words
 * back. Kinds that share a word cannot be told apart again, so a parsed outcome may differ from
 * the one written.
 */
#include "runs/rkRunOutcome.h"

namespace {

constexpr const char* kComplete = "complete";
constexpr const char* kAborted = "aborted";
constexpr const char* kFailed = "failed before the timed phase";

}  // namespace

const char* rkRunOutcome::field() const
{
    switch (kind_) {
        case Kind::complete:
            return kComplete;
        case Kind::failedValidation:
        case Kind::failedToStart:
            return kFailed;
        // Read back, an unfinished run's word gives an aborted one, for which ended() is true.
        case Kind::unfinished:
        case Kind::aborted:
            break;
    }
    return kAborted;
}

std::optional<rkRunOutcome> rkRunOutcome::parse(std::string_view text)
{
    if (text == kComplete) return complete();
    if (text == kAborted) return aborted();
    // A failedToStart comes back as this kind too, so it no longer compares equal to the outcome
    // written.
    if (text == kFailed) return failedValidation({});
    return std::nullopt;
}

const char* rkRunOutcome::status() const
{
    return kind_ == Kind::complete ? "Processing Complete" : "Processing Aborted";
}

std::string rkRunOutcome::stoppedAfter(std::uint32_t secondsRun, std::uint32_t seconds)
{
    return "Stopped after " + std::to_string(secondsRun) + " of " + std::to_string(seconds) + " seconds";
}

std::string rkRunOutcome::notProven(std::uint32_t secondsRun, std::uint32_t seconds)
{
    return stoppedAfter(secondsRun, seconds) + ": not proven";
}
