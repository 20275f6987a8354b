/*
 * Turns the way a test ended into the fixed words of its reports and status line, and reads the
 * report words back. Parsing compares the text with what the writing function returns, so the two
 * cannot drift apart.
 */
#include "runs/rkRunCompletion.h"

namespace rkRunCompletionText {

namespace {

// The only values parsing tries: an enumerator missing here could be written but not read back.
constexpr rkRunCompletion kAll[] = {rkRunCompletion::complete, rkRunCompletion::aborted,
                                    rkRunCompletion::failedBeforeTimedPhase};

}  // namespace

const char* of(rkRunCompletion completion)
{
    switch (completion) {
        case rkRunCompletion::complete:
            return "complete";
        case rkRunCompletion::aborted:
            return "aborted";
        case rkRunCompletion::failedBeforeTimedPhase:
            // The return after the switch also answers a value outside the enumerators.
            break;
    }
    return "failed before the timed phase";
}

std::optional<rkRunCompletion> parse(std::string_view text)
{
    for (const rkRunCompletion completion : kAll)
        if (text == of(completion)) return completion;
    return std::nullopt;
}

const char* status(rkRunCompletion completion)
{
    return completion == rkRunCompletion::complete ? "Processing Complete" : "Processing Aborted";
}

std::string stoppedAfter(std::uint32_t secondsRun, std::uint32_t seconds)
{
    return "Stopped after " + std::to_string(secondsRun) + " of " + std::to_string(seconds) + " seconds";
}

std::string notProven(std::uint32_t secondsRun, std::uint32_t seconds)
{
    return stoppedAfter(secondsRun, seconds) + ": not proven";
}

}  // namespace rkRunCompletionText
