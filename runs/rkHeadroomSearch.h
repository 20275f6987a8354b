#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The largest camera count a drive carries at its bitrate with no dropped frame, found with a few
// short paced runs: from the plan's count it doubles while nothing drops (halves while frames
// drop), then bisects between the largest count that dropped nothing and the smallest that did.
namespace rkHeadroomSearch {

inline constexpr std::uint32_t kMaxSteps = 10;

struct Step {
    std::uint32_t cameras = 0;
    bool drops = false;
};

struct Result {
    // The largest count tried that dropped nothing; 0 when every count tried dropped frames.
    std::uint32_t cameras = 0;
    // The counts tried, in order.
    std::vector<Step> steps;
    // The steps ran out before the largest and the smallest count met.
    bool openEnded = false;
    // A step could not be run to its end (the search was stopped); the result holds the steps before it.
    bool stopped = false;
    // Why a step could not be judged (its drive does not answer): the search ended there and the
    // result holds the steps before it; empty when no step failed.
    std::string failure;
};

// What one step found: whether that many cameras drop frames; no value when the search must end
// there, with the step's failure (none: the search was stopped).
struct Found {
    Found(bool drops) : drops(drops) {}
    Found(std::nullopt_t) {}
    Found(std::optional<bool> drops) : drops(drops) {}
    static Found failed(std::string failure);

    std::optional<bool> drops;
    std::string failure;
};

using DropsAt = std::function<Found(std::uint32_t cameras)>;

// Counts stay within 1 and `most`.
Result search(std::uint32_t planned, std::uint32_t most, const DropsAt& dropsAt, std::uint32_t maxSteps = kMaxSteps);

// Headroom of the count found over the plan, in whole percent (negative below it).
long percentOver(std::uint32_t cameras, std::uint32_t planned);

// "carries 86 cameras at 4096 kbps; plan 64 → 34 % headroom".
std::string line(std::uint32_t cameras, std::uint32_t bitrateKbps, std::uint32_t planned);

}  // namespace rkHeadroomSearch
