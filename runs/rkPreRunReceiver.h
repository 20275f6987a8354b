#pragma once

#include <cstdint>
#include <string>

#include "drives/rkValidationLines.h"
#include "runs/rkPreRunFailure.h"

// Whoever shows the steps before the timed phase (the command line prints them, the validation
// dialog sets its lines): each step tells it what it does through these calls, on the thread that
// runs the steps.
class rkPreRunReceiver {
public:
    virtual ~rkPreRunReceiver() = default;

    // A name (a drive, a disk's details, what a drive said) as it goes into a line; the command
    // line makes it safe for a terminal.
    virtual std::string shown(const std::string& name) const { return name; }
    // One line of what a step is doing or found.
    virtual void line(const std::string& text) = 0;
    // The validation's lines after a report of its worker changed them from `before`.
    virtual void progress(const rkValidationLines& before, const rkValidationLines& after) = 0;
    // A drive's free and needed space, as validation checked it.
    virtual void spaceChecked(const std::string& drive, double availableMB, double requiredMB)
    {
        static_cast<void>(drive);
        static_cast<void>(availableMB);
        static_cast<void>(requiredMB);
    }
    // The fill has put this many bytes of placeholders on the drive so far; told as they grow.
    virtual void filling(const std::string& drive, std::uint64_t placeholderBytes)
    {
        static_cast<void>(drive);
        static_cast<void>(placeholderBytes);
    }
    // A step failed for a drive; the last report of the step, after its lines.
    virtual void failure(const rkPreRunFailure& failure) { static_cast<void>(failure); }
    // A drive made no progress for the stall time: the step was given up on, the drive is not
    // asked again. In validation the lines already show it in the stage it was in.
    virtual void stall(const rkPreRunFailure& failure) { static_cast<void>(failure); }
};
