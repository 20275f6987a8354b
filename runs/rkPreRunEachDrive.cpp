/*
 * Hands out indexes from one shared counter to the calling thread and its helpers, so a slow drive
 * holds up one thread while the others go on.
 */
#include "runs/rkPreRunEachDrive.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "runs/rkPreRunRules.h"

namespace rkPreRun {

void askEachDrive(std::size_t count, const std::function<void(std::size_t index)>& ask)
{
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t index = next++; index < count && !rkPreRunRules::stopRequested(); index = next++) ask(index);
    };
    // Declared after what the threads use by reference: leaving the function joins them before the
    // counter and the work are destroyed.
    std::vector<std::jthread> helpers;
    const std::size_t threads = std::min(count, kDrivesAtOnce);
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // Fewer threads than asked for only take longer: the calling thread asks too.
            break;
        }
    }
    work();
}

}  // namespace rkPreRun
