#pragma once

// SIGINT (Ctrl-C), SIGTERM and SIGHUP (a closed SSH session) are counted instead of ending the
// process, so that a test stops like "Stop Test" and its verdict and report are still given.
namespace rkCliInterrupt {
// SIGPIPE is ignored from the start: output that cannot be written fails as a write instead.
void ignoreBrokenPipes();
void install();
bool requested();
}  // namespace rkCliInterrupt
