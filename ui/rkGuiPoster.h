#pragma once

#include "common/rkWorkerChannel.h"

// Delivers a worker's reports on the GUI thread: each posted task holds only the channel's state,
// never a dialog, so it is harmless when it arrives after the dialog has gone.
rkWorkerChannel::Poster rkGuiPoster();
