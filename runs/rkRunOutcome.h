#pragma once

// How a throughput test ended: the verdict of its timed phase, or why it had none. A test that has
// not ended yet (or not started) is unfinished.
enum class rkRunOutcome { unfinished, sufficient, insufficient, validationFailed, aborted };
