/*
 * Starts a drive's JSON entry with its path, then merges the caller's fields into it.
 */
#include "reports/rkReportDriveJson.h"

#include "common/rkUtilsUtf8.h"
#include "reports/rkReportMarkup.h"

namespace rkReportDriveJson {

nlohmann::json withPath(const std::string& path, nlohmann::json fields)
{
    nlohmann::json object = {{"drive", path}};
    if (!rkUtilsUtf8::isUtf8(path)) object["driveHex"] = rkReportMarkup::hex(path);
    // update overwrites, so a "drive" among the fields would replace the path.
    object.update(fields);
    return object;
}

}  // namespace rkReportDriveJson
