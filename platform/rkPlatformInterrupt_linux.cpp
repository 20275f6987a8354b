/*
 * Counts stop signals in one atomic that the handler raises and the query functions read; the
 * process runs on until its own code looks at the count.
 */
#include "platform/rkPlatformInterrupt.h"

#include <signal.h>

#include <atomic>

namespace {

std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void onInterrupt(int)
{
    interrupted.fetch_add(1);
}

}  // namespace

namespace rkPlatformInterrupt {

void ignoreBrokenPipes()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void installStopRequests()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // An interrupted read or write resumes instead of failing with EINTR; poll still returns
    // EINTR, so its callers have to expect it.
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

bool stopRequested()
{
    return interrupted.load() > 0;
}

int stopRequestCount()
{
    return interrupted.load();
}

}  // namespace rkPlatformInterrupt
