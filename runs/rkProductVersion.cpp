/*
 * Joins the four build-defined version numbers with dots into one string.
 */
#include "runs/rkProductVersion.h"

#include "common/rkUtilsFormat.h"

std::string rkProductVersion()
{
    return rkFormat("%d.%d.%d.%d", KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR, KORVEL_VERSION_PATCH,
                    KORVEL_VERSION_TWEAK);
}
