#pragma once

// Ctrl-C, counted instead of ending the process, so that a test stops like "Stop Test".
namespace rkCliInterrupt {
void install();
bool requested();
}
