#pragma once

// A drive that stops answering can hold a thread in the kernel beyond any signal (a frozen file
// system, a network or FUSE drive whose server is gone): the process cannot end until the call
// returns, and whoever waits for it (a shell, a script) would wait as long. So the program runs
// as a child of a small relay: the relay ends with the program's exit code as soon as the program
// tells it, while a child held by such a drive ends on its own once the drive answers.
namespace rkPlatformExitRelay {

// Returns in the program proper; the relay never returns from it. Call it first, before any
// thread starts. Stop requests sent to the relay by another process (kill) are passed on; those
// of the terminal reach the program directly.
void start();
// Tells the relay the exit code and returns it, for main to return.
int finish(int exitCode);

}  // namespace rkPlatformExitRelay
