#pragma once

#include <windows.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Helpers for driving the native dialogs from tests, on the test's own thread, which stands as
// the program's GUI thread.

// One message box as the program asked it.
struct rkWin32AskedBox {
    std::string text;
    std::string caption;
    UINT type;
};

// Answers the program's message boxes while it lives and keeps what they asked: a Yes/No question
// takes the next answer armed with answer() before the click that shows it, No when none is
// armed; every other box is answered OK.
class rkWin32Answers {
public:
    rkWin32Answers();
    ~rkWin32Answers();
    rkWin32Answers(const rkWin32Answers&) = delete;
    rkWin32Answers& operator=(const rkWin32Answers&) = delete;

    void answer(int answer) { armed_.push_back(answer); }
    // Each box as "caption: text".
    std::vector<std::string> shown() const;

    std::vector<rkWin32AskedBox> asked;

private:
    std::deque<int> armed_;
};

// Acts on the program's modal dialogs as they come up, from a timer of the test's thread that
// their modal loops dispatch: each step waits for a dialog of its caption (the enabled one, the
// top of the modal chain) that is ready, then acts on it once. Steps run in order.
class rkWin32Script {
public:
    using Ready = std::function<bool(HWND dialog)>;
    using Action = std::function<void(HWND dialog)>;

    rkWin32Script();
    ~rkWin32Script();
    rkWin32Script(const rkWin32Script&) = delete;
    rkWin32Script& operator=(const rkWin32Script&) = delete;

    void then(const std::string& caption, Action action, Ready ready = {});
    bool finished() const { return steps_.empty(); }

private:
    struct Step {
        std::string caption;
        Action action;
        Ready ready;
    };
    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD);
    void step();

    std::deque<Step> steps_;
    UINT_PTR timer_ = 0;
};

// Dispatches the thread's messages until the condition holds; false only after a generous
// time-out.
bool rkWin32PumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60));

std::string rkWin32Text(HWND window);
std::string rkWin32ItemText(HWND dialog, int id);
int rkWin32RowCount(HWND list);
std::string rkWin32CellText(HWND list, int row, int column);
// Presses a button as a click does.
void rkWin32Click(HWND dialog, int id);
