/*
 * Brackets the whole command between the exit relay's start and finish; what finish returns
 * becomes the process's exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "cli/rkCliMain.h"
#include "platform/rkPlatformExitRelay.h"

int main(int argc, char** argv)
{
    rkPlatformExitRelay::start();
    const std::vector<std::string> arguments =
        argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    return rkPlatformExitRelay::finish(rkCliMain(arguments, stdout, stderr));
}
