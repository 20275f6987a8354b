#include "platform/rkPlatformExitRelay.h"

// A Windows process ends once its threads are told to, whatever call they are in, so the program
// runs as it is.
namespace rkPlatformExitRelay {

void start()
{}

int finish(int exitCode)
{
    return exitCode;
}

}  // namespace rkPlatformExitRelay
