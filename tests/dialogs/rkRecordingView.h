#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dialogs/rkDialogView.h"
#include "dialogs/rkLogicDialog.h"
#include "common/rkWorkerChannel.h"
#include "support/rkTestFolder.h"

// A view that keeps what its logic set, answers its questions as a test arms them, and delivers
// worker reports on the test's own thread, which stands as the thread that shows the dialog.
class rkRecordingView : public rkDialogView {
public:
    // The logic hears of the end of each modal run it asks for, as from a real view.
    void attach(rkLogicDialog& logic) { logic_ = &logic; }

    void setText(int id, const std::string& text) override { texts[id] = text; }
    std::string text(int id) const override
    {
        const auto found = texts.find(id);
        return found == texts.end() ? std::string() : found->second;
    }
    void enable(int id, bool enabled) override { this->enabled[id] = enabled; }
    void show(int id, bool visible) override { this->visible[id] = visible; }
    void focus(int id) override { focused = id; }
    void setChecked(int id, bool checked) override { this->checked[id] = checked; }
    bool isChecked(int id) const override
    {
        const auto found = checked.find(id);
        return found != checked.end() && found->second;
    }
    void setItems(int id, const std::vector<std::string>& items) override
    {
        this->items[id] = items;
        selections[id] = -1;
    }
    void select(int id, int index) override { selections[id] = index; }
    int selection(int id) const override
    {
        const auto found = selections.find(id);
        return found == selections.end() ? -1 : found->second;
    }
    void setColumns(int id, const std::vector<rkListColumn>& columns) override { this->columns[id] = columns; }
    void setRows(int id, const std::vector<rkListRow>& rows) override
    {
        this->rows[id] = rows;
        selectedRows[id].clear();
    }
    void selectRow(int id, int row) override { selectedRows[id].insert(row); }
    int selectedRow(int id) const override
    {
        const auto found = selectedRows.find(id);
        return found == selectedRows.end() || found->second.empty() ? -1 : *found->second.begin();
    }

    rkAnswer ask(const rkQuestion& question) override
    {
        asked.push_back(question);
        if (whileAsking) whileAsking(question);
        if (question.buttons != rkQuestionButtons::yesNo) return rkAnswer::ok;
        if (armed_.empty()) return rkAnswer::no;
        const rkAnswer answer = armed_.front();
        armed_.pop_front();
        return answer;
    }
    // The answer to the next yes/no question that no earlier armed answer has taken; unarmed
    // questions are answered No, every other box OK.
    void answer(rkAnswer answer) { armed_.push_back(answer); }

    // Every "Save As" dialog is answered with saveFileAnswer; empty, as it starts, cancels.
    std::string chooseSaveFile(const rkSaveFileQuestion& question) override
    {
        saveFilesAsked.push_back(question);
        return saveFileAnswer;
    }

    void startTimer(int id, int milliseconds) override
    {
        timers[id] = milliseconds;
        timerLog.push_back("start " + std::to_string(id) + " " + std::to_string(milliseconds));
    }
    void killTimer(int id) override
    {
        timers.erase(id);
        timerLog.push_back("kill " + std::to_string(id));
    }
    bool timerRuns(int id) const { return timers.count(id) > 0; }

    void close(rkDialogResult result) override
    {
        closed.push_back(result);
        if (logic_) logic_->onEnded();
    }
    bool isOpen() const { return closed.empty(); }

    // Each question as "caption: text".
    std::vector<std::string> shown() const
    {
        std::vector<std::string> result;
        for (const auto& question : asked) result.push_back(question.caption + ": " + question.text);
        return result;
    }
    // The cells' texts of a list view, each row's joined by "|".
    std::vector<std::string> rowTexts(int id) const
    {
        std::vector<std::string> result;
        const auto found = rows.find(id);
        if (found == rows.end()) return result;
        for (const auto& row : found->second) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + row[i].text;
            result.push_back(line);
        }
        return result;
    }

    // Queues a worker's report for the test's thread, as a toolkit posts it to its GUI thread.
    rkWorkerChannel::Poster poster()
    {
        return [this](std::function<void()> task) {
            std::lock_guard lock(tasksMutex_);
            tasks_.push_back(std::move(task));
        };
    }
    // Runs the queued reports until the condition holds; false after a generous time-out.
    bool deliverUntil(const std::function<bool()>& condition)
    {
        return waitUntil([&] {
            deliver();
            return condition();
        });
    }
    // Runs every report queued so far.
    void deliver()
    {
        std::deque<std::function<void()>> due;
        {
            std::lock_guard lock(tasksMutex_);
            due.swap(tasks_);
        }
        for (auto& task : due) task();
    }

    std::map<int, std::string> texts;
    std::map<int, bool> enabled;
    std::map<int, bool> visible;
    std::map<int, bool> checked;
    std::map<int, std::vector<std::string>> items;
    std::map<int, int> selections;
    std::map<int, std::vector<rkListColumn>> columns;
    std::map<int, std::vector<rkListRow>> rows;
    std::map<int, std::set<int>> selectedRows;
    std::optional<int> focused;
    std::vector<rkQuestion> asked;
    std::vector<rkSaveFileQuestion> saveFilesAsked;
    std::string saveFileAnswer;
    // Runs inside each question before it is answered, as a real box keeps the events flowing.
    std::function<void(const rkQuestion&)> whileAsking;
    std::map<int, int> timers;
    std::vector<std::string> timerLog;
    std::vector<rkDialogResult> closed;

private:
    rkLogicDialog* logic_ = nullptr;
    std::deque<rkAnswer> armed_;
    std::mutex tasksMutex_;
    std::deque<std::function<void()>> tasks_;
};
