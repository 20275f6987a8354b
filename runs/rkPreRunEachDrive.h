#pragma once

#include <cstddef>
#include <functional>

namespace rkPreRun {

// How many drives a step asks at once: enough that a thousand drives are asked within a second or
// two, few enough that a server's disks are not all woken by the same instant's requests.
inline constexpr std::size_t kDrivesAtOnce = 8;

// Calls ask(0) .. ask(count - 1) on up to kDrivesAtOnce threads at once and returns once every
// call has returned. Each call keeps the step's own rules (its wait bounded by the stall time and
// by a stop request, see rkPreRunRules), so the whole takes as long as its slowest threads' calls.
// After a stop request no further drive is asked: the calls not made are left to the caller, which
// ends aborted. Calls must not share what they write: each writes the result of its own index.
void askEachDrive(std::size_t count, const std::function<void(std::size_t index)>& ask);

}  // namespace rkPreRun
