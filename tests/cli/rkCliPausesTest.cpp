#include <gtest/gtest.h>

#include "cli/rkCliCommands.h"

// The workers pause so that a person can read each line of a dialog; the desktop programs keep
// the pauses, the command line, which prints each line as it comes, has none (24 drives would
// otherwise wait 72 s before the first is measured).
TEST(rkCliPauses, TheCommandLineRunsTheWorkersWithoutTheDialogsPauses)
{
    const rkValidationPauses dialog;
    const std::pair<std::chrono::milliseconds, std::chrono::milliseconds> validation[] = {
        {dialog.afterRemoval, rkCliValidationPauses.afterRemoval},
        {dialog.afterSpaceCheck, rkCliValidationPauses.afterSpaceCheck},
        {dialog.afterReadData, rkCliValidationPauses.afterReadData},
        {dialog.afterFinish, rkCliValidationPauses.afterFinish},
    };
    for (const auto& [desktop, cli] : validation) {
        EXPECT_GT(desktop.count(), 0);
        EXPECT_EQ(cli.count(), 0);
    }
    EXPECT_EQ(rkFileCopyPauses{}.afterStage, std::chrono::milliseconds(1000));
    EXPECT_EQ(rkCliCopyPauses.afterStage.count(), 0);
}
