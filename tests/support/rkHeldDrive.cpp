/*
 * Parks write-behind waits on one process-wide flag and condition variable: the constructor sets
 * the flag before installing the hook, so a wait that arrives counts itself, wakes waitHeld() and
 * sleeps until release().
 */
#include "support/rkHeldDrive.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/rkPlatformWriteBehind.h"

namespace {

std::mutex heldMutex;
std::condition_variable heldSignal;
bool held = false;
int waitsHeld = 0;

void heldWait(std::uint64_t)
{
    std::unique_lock lock(heldMutex);
    if (!held) return;
    ++waitsHeld;
    heldSignal.notify_all();
    heldSignal.wait(lock, [] { return !held; });
}

}  // namespace

rkHeldDrive::rkHeldDrive()
{
    {
        std::lock_guard lock(heldMutex);
        held = true;
        waitsHeld = 0;
    }
    rkPlatformWriteBehind::setWaitHook(&heldWait);
}

rkHeldDrive::~rkHeldDrive()
{
    // Released before the hook is removed, since a wait already inside heldWait still sleeps on
    // the flag.
    release();
    rkPlatformWriteBehind::setWaitHook(nullptr);
}

void rkHeldDrive::release()
{
    std::lock_guard lock(heldMutex);
    held = false;
    heldSignal.notify_all();
}

bool rkHeldDrive::waitHeld()
{
    std::unique_lock lock(heldMutex);
    return heldSignal.wait_for(lock, std::chrono::seconds(60), [] { return waitsHeld > 0; });
}
