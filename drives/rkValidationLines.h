#pragma once

#include <array>
#include <string>

// The nine lines that show how a validation goes, as its reports change them. The desktop dialog
// and the command line both show these texts.
struct rkValidationLines {
    enum Line { header, removalTitle, removalDetail, spaceTitle, spaceDetail, info, readDataTitle, readDataDetail, finish, count };

    // The last line of a validation that failed, and the result of its test where no more
    // particular line (a drive that does not answer) says why.
    static constexpr const char* kFailed = "Error. Unable to complete the validation. Please try again.";

    std::array<std::string, count> text;

    // Applies one report; false for a code that changes nothing. `succeeded` is set by the finish
    // report, after which the receiver ends with success.
    bool apply(int code, int stage, const std::string& driveName, const std::string& spaceText, bool& succeeded);

    // The line that ends a validation whose worker made no progress for `seconds` on a drive, naming
    // the drive and the stage it was in.
    static std::string stalled(int stage, const std::string& driveName, int seconds);
    // The same for any step named in words.
    static std::string notAnswering(const std::string& driveName, const std::string& step, int seconds);
};
