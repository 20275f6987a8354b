/*
 * Fills in the About box's attribution and version when the dialog initialises, using the version
 * text stored at construction.
 */
#include "dialogs/rkLogicAbout.h"

#include <utility>

#include "dialogs/rkControlIds.h"
#include "common/rkUtilsFormat.h"

rkLogicAbout::rkLogicAbout(rkDialogView& view, std::string version) : rkLogicDialog(view), version_(std::move(version))
{}

void rkLogicAbout::onInit()
{
    view().setText(rkIds::about::kAttribution, std::string("Powered By: ") + kMakerAddress);
    view().show(rkIds::about::kAttribution, true);
    view().setText(rkIds::about::kVersion, "V" + version_);
}

// Static, since it serves as the constructor's default argument, evaluated before the object
// exists.
std::string rkLogicAbout::versionText()
{
    // Linux programs carry no version resource; the build stamps the project's version instead.
    return rkFormat("%d.%d.%d.%d", KORVEL_VERSION_MAJOR, KORVEL_VERSION_MINOR, KORVEL_VERSION_PATCH,
                    KORVEL_VERSION_TWEAK);
}
