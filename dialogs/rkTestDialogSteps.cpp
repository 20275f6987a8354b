/*
 * Supplies the stop question, the completion notice and the save sequence of the timed tests'
 * dialogs. Saving goes from file choice to page building to writing, and either a warning box or
 * the given line of the view tells the outcome.
 */
#include "dialogs/rkTestDialogSteps.h"

#include "platform/rkPlatformWholeFile.h"

namespace rkTestDialogSteps {

namespace {

const char* const kSaveReportCaption = "Save Report";

}  // namespace

rkQuestion stopQuestion()
{
    return {"The test is not completed yet. This will end the test.\nDo you want to continue?", "Confirmation",
            rkQuestionButtons::yesNo};
}

rkQuestion completeNotice()
{
    // "Sucess" (sic) is the caption users and their scripts know this box by; it stays as it is.
    return {"Test Complete", "Sucess"};
}

void saveReportPage(rkDialogView& view, int savedLine, const std::string& suggestedName,
                    const std::function<std::string()>& page)
{
    const std::string path = view.chooseSaveFile({kSaveReportCaption, suggestedName, "Report page", {"html", "htm"}});
    if (path.empty()) return;
    std::string error;
    // The page is built only here, once a path is known; on failure the early return leaves
    // `savedLine` with its former text.
    if (!rkPlatformWholeFile::write(path, page(), error)) {
        view.ask({"Unable to save the report to " + path + ": " + error, kSaveReportCaption, rkQuestionButtons::ok,
                  rkQuestionIcon::warning});
        return;
    }
    view.setText(savedLine, "Report saved to " + path);
}

}  // namespace rkTestDialogSteps
