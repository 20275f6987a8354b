#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/rkChoiceList.h"
#include "dialogs/rkLogicDialog.h"
#include "drives/rkTestPlan.h"

class rkDialogOpener;

// The program's main window: the test plan with its list, and the tests it starts: the throughput
// test in each mode or the recording check, and the file copy test.
class rkLogicMainWindow : public rkLogicDialog {
public:
    rkLogicMainWindow(rkDialogView& view, rkDialogOpener& opener);

    void onInit() override;
    void onCommand(int id) override;
    // A command of the window menu; its "&About..." entry opens the About box. True when the
    // command was the program's own: the window system's own commands stay with the window.
    bool onSystemCommand(int command);

    const rkTestPlan& plan() const { return plan_; }

private:
    bool readControls();
    // The fill the user asked for, 0 for none; empty when the field was refused with its prompt.
    std::optional<std::uint32_t> readFillPercent();
    void writeControls();
    void refreshConfigList();
    void fillCopyLists();
    std::optional<std::uint32_t> slotOfRow(int row) const;
    void notice(const char* message, const char* caption);

    void addDriveConfig();
    void removeDriveConfig();
    void editDriveConfig();
    void startThroughputTest();
    void startFileCopyTest();
    void confirmClose();

    rkDialogOpener& opener_;
    rkTestPlan plan_;
    std::uint32_t fileSizeMB_;
    rkChoiceList durationList_;
    rkChoiceList modeList_;
    rkChoiceList sourceList_;
    rkChoiceList destinationList_;
    // The drive each row of the list shows, in row order.
    std::vector<std::string> rowDrives_;
};
