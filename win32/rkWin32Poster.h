#pragma once

#include "common/rkWorkerChannel.h"

// Delivers a worker's reports on the thread that calls this, the one that shows the dialogs: each
// report is posted as a private message to a message-only window of that thread, which any of its
// message loops dispatches (a dialog's modal run, a message box's). The message carries only the
// channel's task, never a dialog, so it is harmless when it arrives after the dialog has gone; the
// sender waits on the channel, never in SendMessage, so a closed channel always releases it.
rkWorkerChannel::Poster rkWin32Poster();
