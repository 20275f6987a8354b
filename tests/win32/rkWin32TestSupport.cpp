/*
 * Lets a test act on modal dialogs from the same thread that is blocked inside them. A thread
 * timer, dispatched by whichever message loop is running, looks for the dialog the front step
 * names and runs its action, while message boxes are diverted to a callback that records them and
 * returns a prepared answer. Both hooks are set on construction and removed on destruction, so the
 * objects must outlive the dialogs they serve.
 */
#include "rkWin32TestSupport.h"

#include <commctrl.h>

#include "platform/rkPlatformWin32_win32.h"
#include "win32/rkWin32MessageBox.h"

namespace {

// The list view and the version-6 controls, as the program's entry point registers them.
const bool controlsRegistered = [] {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
}();

// The timer callback carries no user pointer and finds its script here, so one script may live at
// a time.
rkWin32Script* runningScript = nullptr;

constexpr UINT kScriptTickMs = 20;

struct Search {
    std::wstring caption;
    HWND found = nullptr;
};

// FALSE ends the enumeration at the first match; TRUE goes on to the next window.
BOOL CALLBACK matchCaption(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    if (IsWindowVisible(window) && IsWindowEnabled(window) &&
        rkPlatformWin32::wide(rkWin32Text(window)) == search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

rkWin32Answers::rkWin32Answers()
{
    rkWin32SetMessageBoxFunction([this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
        asked.push_back({rkPlatformWin32::utf8(text), rkPlatformWin32::utf8(caption), type});
        // Only the button bits count, so MB_YESNO with an icon flag is still a question. Other
        // boxes use up no armed answer.
        if ((type & MB_TYPEMASK) != MB_YESNO) return IDOK;
        if (armed_.empty()) return IDNO;
        const int answer = armed_.front();
        armed_.pop_front();
        return answer;
    });
}

rkWin32Answers::~rkWin32Answers()
{
    rkWin32SetMessageBoxFunction({});
}

std::vector<std::string> rkWin32Answers::shown() const
{
    std::vector<std::string> result;
    for (const rkWin32AskedBox& box : asked) result.push_back(box.caption + ": " + box.text);
    return result;
}

rkWin32Script::rkWin32Script()
{
    runningScript = this;
    // Without a window the id passed in is ignored and the system picks one, which KillTimer needs
    // later.
    timer_ = SetTimer(nullptr, 0, kScriptTickMs, tick);
}

rkWin32Script::~rkWin32Script()
{
    KillTimer(nullptr, timer_);
    runningScript = nullptr;
}

void rkWin32Script::then(const std::string& caption, Action action, Ready ready)
{
    steps_.push_back({caption, std::move(action), std::move(ready)});
}

void CALLBACK rkWin32Script::tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (runningScript) runningScript->step();
}

void rkWin32Script::step()
{
    if (steps_.empty()) return;
    Search search{rkPlatformWin32::wide(steps_.front().caption)};
    EnumThreadWindows(GetCurrentThreadId(), matchCaption, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return;
    // A dialog that is not ready leaves the step at the front, to be tried again on the next tick.
    if (steps_.front().ready && !steps_.front().ready(search.found)) return;
    // Taken off first: the action may run a modal loop of its own in which the next step acts.
    Step current = std::move(steps_.front());
    steps_.pop_front();
    current.action(search.found);
}

bool rkWin32PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Wakes on new input or after 10 ms, so a condition changed without a message is noticed
        // too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

std::string rkWin32Text(HWND window)
{
    // GetWindowTextW also writes a terminator, hence the extra character: "abc" needs 4, and the
    // returned 3 then cuts it off.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return rkPlatformWin32::utf8(text);
}

std::string rkWin32ItemText(HWND dialog, int id)
{
    return rkWin32Text(GetDlgItem(dialog, id));
}

int rkWin32RowCount(HWND list)
{
    return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

std::string rkWin32CellText(HWND list, int row, int column)
{
    wchar_t text[512] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return rkPlatformWin32::utf8(text);
}

void rkWin32Click(HWND dialog, int id)
{
    // Sent, not posted: if the click opens a modal dialog, this returns only after that closes, so
    // its steps must be scripted beforehand.
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}
