#pragma once

#include <string>

#include "runs/rkPreRunReceiver.h"

class rkCliConsole;

// Prints the steps before and after the timed phase on the console: each line as it comes, the
// validation's lines that a report changed, every name made safe for the terminal.
class rkCliStepPrinter : public rkPreRunReceiver {
public:
    explicit rkCliStepPrinter(rkCliConsole& console) : console_(console) {}

    std::string shown(const std::string& name) const override;
    void line(const std::string& text) override;
    void progress(const rkValidationLines& before, const rkValidationLines& after) override;

private:
    rkCliConsole& console_;
};
