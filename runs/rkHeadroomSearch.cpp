/*
 * Brackets the largest camera count that drops no frame between two bounds, then halves the gap
 * until they meet or the steps run out. Both phases try counts through one lambda, which records
 * the step and moves the bounds. The result can then be worded as headroom over the plan.
 */
#include "runs/rkHeadroomSearch.h"

#include <algorithm>
#include <cmath>

#include "common/rkUtilsFormat.h"

namespace rkHeadroomSearch {

Found Found::failed(std::string failure)
{
    // Having no value for drops ends the search; the text must not be empty, or search takes it
    // for a stop.
    Found found(std::nullopt);
    found.failure = std::move(failure);
    return found;
}

Result search(std::uint32_t planned, std::uint32_t most, const DropsAt& dropsAt, std::uint32_t maxSteps)
{
    Result result;
    most = std::max<std::uint32_t>(most, 1);
    // clean: the largest count known to drop nothing (0: none yet); dropping: the smallest count
    // known to drop (most + 1: none yet).
    std::uint32_t clean = 0;
    std::uint32_t dropping = most + 1;
    const auto tryCount = [&](std::uint32_t cameras) {
        const Found found = dropsAt(cameras);
        const std::optional<bool> drops = found.drops;
        if (!drops) {
            result.failure = found.failure;
            result.stopped = found.failure.empty();
            return false;
        }
        result.steps.push_back({cameras, *drops});
        if (*drops)
            dropping = std::min(dropping, cameras);
        else
            clean = std::max(clean, cameras);
        return true;
    };
    // With a plan of 64, a most of 200 and drops from 90 up, the counts tried are 64, 128, 96, 80,
    // 88, 92, 90 and 89, and 89 is the result.
    std::uint32_t cameras = std::clamp<std::uint32_t>(planned, 1, most);
    // Out from the plan until a count on the other side is found.
    while (result.steps.size() < maxSteps && tryCount(cameras)) {
        const bool drops = result.steps.back().drops;
        if (!drops && cameras == most) break;
        if (drops && cameras == 1) break;
        if (clean > 0 && dropping <= most) break;
        // Doubling in 64 bits cannot wrap before it is capped, and halving never reaches 0 because
        // a drop at 1 has left the loop.
        cameras = drops ? cameras / 2 : static_cast<std::uint32_t>(std::min<std::uint64_t>(2ull * cameras, most));
    }
    // Then in between.
    const auto ended = [&result] { return result.stopped || !result.failure.empty(); };
    while (!ended() && result.steps.size() < maxSteps && dropping - clean > 1) tryCount(clean + (dropping - clean) / 2);
    result.cameras = clean;
    // When even most drops nothing, the gap to most + 1 is 1, so the result is not open.
    result.openEnded = !ended() && dropping - clean > 1;
    return result;
}

long percentOver(std::uint32_t cameras, std::uint32_t planned)
{
    if (planned == 0) return 0;
    // Doubles keep the difference signed: 48 cameras against a plan of 64 give -25.
    return std::lround((static_cast<double>(cameras) - planned) * 100.0 / planned);
}

std::string line(std::uint32_t cameras, std::uint32_t bitrateKbps, std::uint32_t planned)
{
    if (cameras == 0)
        return rkFormat("drops frames with a single camera at %u kbps; plan %u → no headroom", bitrateKbps, planned);
    return rkFormat("carries %u camera%s at %u kbps; plan %u → %ld %% headroom", cameras, cameras == 1 ? "" : "s",
                    bitrateKbps, planned, percentOver(cameras, planned));
}

}  // namespace rkHeadroomSearch
