#pragma once

#include <functional>
#include <string>

#include "dialogs/rkDialogView.h"

// What the dialogs of the timed tests (throughput test, recording check) say and do alike, so that
// both ask the same questions and save their pages the same way.
namespace rkTestDialogSteps {

// Asked before a running test is stopped; only Yes stops it.
rkQuestion stopQuestion();
// Shown once a test has run its whole length.
rkQuestion completeNotice();
// Asks where to save the report page (offering `suggestedName`) and writes `page()` there whole;
// the line `savedLine` then names where it went, a failure is said in a box, and nothing is made
// when the user cancels.
void saveReportPage(rkDialogView& view, int savedLine, const std::string& suggestedName,
                    const std::function<std::string()>& page);

}  // namespace rkTestDialogSteps
