#pragma once

#include "dialogs/rkDialogView.h"

// The behaviour of one dialog, without a toolkit: its view hands it the user's commands, the
// timers' ticks and the ends of the modal run, all on the thread that shows the dialog, and it
// answers by setting the view's controls, asking questions and starting timers.
class rkLogicDialog {
public:
    explicit rkLogicDialog(rkDialogView& view) : view_(view) {}
    virtual ~rkLogicDialog() = default;
    rkLogicDialog(const rkLogicDialog&) = delete;
    rkLogicDialog& operator=(const rkLogicDialog&) = delete;

    // The controls exist and the dialog is not yet shown.
    virtual void onInit() {}
    // The dialog is on screen for the first time.
    virtual void onShown() {}
    // A button, Esc or the close box (the last two as rkIds::kCancel). By default OK ends the run
    // with OK and Cancel with cancel.
    virtual void onCommand(int id);
    virtual void onTimer(int) {}
    // The modal run has ended, whoever ended it.
    virtual void onEnded() {}

protected:
    rkDialogView& view() const { return view_; }

private:
    rkDialogView& view_;
};
