#pragma once

#include <string>
#include <vector>

#include "runs/rkPreRunReceiver.h"

// A receiver that keeps what the steps before the timed phase told it, in order: each line as a
// line, each change of the validation's lines as the lines that changed ("progress: ..."), space
// figures, failures and stalls by their lines.
class rkPreRunRecorder : public rkPreRunReceiver {
public:
    std::string shown(const std::string& name) const override { return "<" + name + ">"; }
    void line(const std::string& text) override { events.push_back(text); }
    void progress(const rkValidationLines& before, const rkValidationLines& after) override
    {
        for (std::size_t i = 0; i < after.text.size(); ++i)
            if (after.text[i] != before.text[i] && !after.text[i].empty())
                events.push_back("progress: " + after.text[i]);
    }
    void spaceChecked(const std::string& drive, double availableMB, double requiredMB) override
    {
        events.push_back("space: " + drive + (availableMB >= requiredMB ? " enough" : " too little"));
    }
    void failure(const rkPreRunFailure& failure) override { events.push_back("failure: " + failure.result); }
    void stall(const rkPreRunFailure& failure) override { events.push_back("stall: " + failure.result); }

    std::vector<std::string> events;
};
