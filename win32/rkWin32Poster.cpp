#include "win32/rkWin32Poster.h"

#include <windows.h>

#include <memory>

namespace {

// "WM_WORKER_PROGRESS": a worker's report; its lParam owns the channel's task.
constexpr UINT kWorkerProgress = WM_APP + 2;
constexpr const wchar_t* kReceiverClass = L"rkWin32PosterReceiver";

LRESULT CALLBACK receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kWorkerProgress) return DefWindowProcW(window, message, wParam, lParam);
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
    (*task)();
    return 0;
}

// One receiver per thread, kept for the thread's life: a report posted just before a dialog ended
// still finds it.
HWND receiverOfThisThread()
{
    static const ATOM registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = receive;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kReceiverClass;
        return RegisterClassW(&windowClass);
    }();
    static thread_local HWND receiver = registered
                                            ? CreateWindowExW(0, kReceiverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                                              nullptr, GetModuleHandleW(nullptr), nullptr)
                                            : nullptr;
    return receiver;
}

}  // namespace

rkWorkerChannel::Poster rkWin32Poster()
{
    const HWND receiver = receiverOfThisThread();
    return [receiver](std::function<void()> task) {
        auto posted = std::make_unique<std::function<void()>>(std::move(task));
        // Without a receiver the report is dropped; its sender waits until the channel closes.
        if (receiver && PostMessageW(receiver, kWorkerProgress, 0, reinterpret_cast<LPARAM>(posted.get())))
            posted.release();
    };
}
