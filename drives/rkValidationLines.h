#pragma once

#include <array>
#include <string>

// The nine lines that show how a validation goes, as its reports change them. The desktop dialog
// and the command line both show these texts.
struct rkValidationLines {
    enum Line {
        header,
        removalTitle,
        removalDetail,
        spaceTitle,
        spaceDetail,
        info,
        readDataTitle,
        readDataDetail,
        finish,
        count
    };

    // The last line of a validation that failed, and the result of its test where no more
    // particular line (a drive that does not answer) says why.
    static constexpr const char* kFailed = "Error. Unable to complete the validation. Please try again.";

    std::array<std::string, count> text;

    // Applies one report; false for a code that changes nothing. `succeeded` is set by the finish
    // report, after which the receiver ends with success.
    bool apply(int code, int stage, const std::string& driveName, const std::string& spaceText, bool& succeeded);

    // Shows a worker that made no progress for `seconds` on a drive as any failure of the stage it
    // was in: the stage's own line names the drive and the step (a drive taken for the test on the
    // removal's, the finish on the read data's), the drive last as in the stage's other failure
    // lines; the finish line is kFailed.
    void applyStall(int stage, const std::string& driveName, int seconds);

    // The line that ends a validation whose worker made no progress for `seconds` on a drive, naming
    // the drive and the stage it was in.
    static std::string stalled(int stage, const std::string& driveName, int seconds);
    // The same for any step named in words.
    static std::string notAnswering(const std::string& driveName, const std::string& step, int seconds);
    // The stage a worker was in, in words: "checking available storage space".
    static std::string step(int stage);
    // Why a drive stopped answering, without the drive: "the drive does not answer (checking
    // available storage space; no progress for 5 s)".
    static std::string notAnsweringReason(const std::string& step, int seconds);

    // What failed, from one failure report of the worker, without the drive: the step and its
    // figures, e.g. "insufficient storage space: 2100.000 MB available, 2180.000 MB required" for
    // a failed space check with those figures, and what the system said of an error. Empty for a
    // report that is no failure.
    static std::string failureReason(int code, int stage, double availableMB, double requiredMB,
                                     const std::string& errorText = {});
    // The one line that tells a failed validation in a report or on the command line's last line:
    // "Error. Unable to complete the validation: /mnt/video2/: insufficient storage space: ...".
    static std::string failedLine(const std::string& driveName, const std::string& reason);
};
