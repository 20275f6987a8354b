#include "runs/rkProductVersion.h"

#include "engine/rkUtilsFormat.h"

std::string rkProductVersion()
{
    return rkFormat("%d.%d.%d.%d", KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR, KORVEL_VERSION_PATCH, KORVEL_VERSION_TWEAK);
}
