#include "dialogs/rkLogicMainWindow.h"

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <span>
#include <utility>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDataExchange.h"
#include "dialogs/rkDialogOpener.h"
#include "dialogs/rkDriveChoices.h"
#include "drives/rkDriveFill.h"
#include "drives/rkDriveLocks.h"
#include "drives/rkNestedDrives.h"
#include "drives/rkRetentionFigures.h"
#include "drives/rkStorageSpace.h"
#include "drives/rkTestDuration.h"
#include "drives/rkTestModeNames.h"
#include "common/rkUtilsFormat.h"
#include "runs/rkFileCopyWorker.h"
#include "runs/rkPreRunFill.h"
#include "runs/rkRunRecord.h"

namespace {

namespace ids = rkIds::mainWindow;

enum Column {
    columnSrNo,
    columnDrive,
    columnIgnored,
    columnExpectedWrite,
    columnExpectedRead,
    columnRetention,
    columnCount
};

constexpr std::array<const char*, columnCount> kColumnHeadings{"Sr No",          "Drive",         "Ignored",
                                                               "Expected Write", "Expected Read", "Retention"};
// The table's widths in pixels, where each column starts.
constexpr std::array<int, columnCount> kColumnWidths{45, 70, 70, 120, 120, 150};
// A drive that hangs must not hold the window for long: its size then stays unknown.
constexpr std::chrono::milliseconds kVolumeWait{2000};

rkListCell cell(const std::string& text)
{
    return {text, text};
}

// The retention cell of each tested drive that asks for days kept: its verdict, and the command
// line's whole line as its tooltip.
std::map<std::string, rkListCell> retentionCells(std::span<const rkDriveConfig> configs)
{
    std::vector<rkDriveConfig> asking;
    for (const rkDriveConfig& config : configs)
        if (config.isConfigured() && !config.isIgnored() && config.retentionDays() > 0) asking.push_back(config);
    std::map<std::string, rkListCell> cells;
    if (asking.empty()) return cells;
    std::map<std::string, rkRunRecord::VolumeFacts> facts;
    std::string unanswered;
    rkRunRecord::gatherVolumeFacts(asking, kVolumeWait, facts, unanswered);
    for (const rkDriveConfig& config : asking) {
        const std::string drive = config.driveNameText();
        const auto found = facts.find(drive);
        if (found == facts.end() || found->second.totalBytes == 0) {
            const std::string text = rkFormat("%u days: drive size unknown", config.retentionDays());
            cells[drive] = {text, "Retention on " + drive + ": " + text};
            continue;
        }
        const rkRetentionFigures figures = rkRetentionFigures::of(config.cameraCount(), config.bitrateKbps(),
                                                                  config.retentionDays(), found->second.totalBytes);
        cells[drive] = {figures.verdict(),
                        "Retention on " + drive + ": " + figures.verdict() + " (" + figures.figures() + ")"};
    }
    return cells;
}

}  // namespace

rkLogicMainWindow::rkLogicMainWindow(rkDialogView& view, rkDialogOpener& opener)
    : rkLogicDialog(view),
      opener_(opener),
      plan_([this](const std::string& message, const std::string& caption) {
          this->view().ask({message, caption});
      }),
      fileSizeMB_(rkFileCopyWorker::kDefaultFileSizeMB),
      durationList_(ids::kDurationList),
      modeList_(ids::kModeList),
      sourceList_(ids::kSourceList),
      destinationList_(ids::kDestinationList)
{}

void rkLogicMainWindow::onInit()
{
    // Its command does nothing; the button stays in the layout, out of sight.
    view().show(ids::kDeleteAllTestData, false);
    writeControls();

    std::vector<rkListColumn> columns;
    for (int column = 0; column < columnCount; ++column)
        columns.push_back({kColumnHeadings[static_cast<std::size_t>(column)],
                           kColumnWidths[static_cast<std::size_t>(column)],
                           column == columnDrive ? rkDriveColumnMaxWidth : 0});
    view().setColumns(ids::kConfigList, columns);
    view().setText(ids::kFillPercent, "");
    view().setText(ids::kFillRange, rkFormat("%% full (0 to %u, optional)", rkDriveFill::kMaxPercent));

    std::vector<std::string> durationTexts;
    for (const rkTestDuration& duration : rkTestDuration::all()) durationTexts.push_back(duration.label);
    durationList_.fill(view(), durationTexts);
    std::vector<std::string> modeTexts = rkTestModeNames::choices();
    modeTexts.emplace_back(rkTestModeNames::kRecordingCheckChoice);
    modeList_.fill(view(), modeTexts);
    fillCopyLists();
}

void rkLogicMainWindow::fillCopyLists()
{
    // A drive inside a configured drive's test folder, or holding one in its own, is not offered:
    // the removal of old test data before a throughput test would reach into the other drive.
    const rkNestedDrives configured = plan_.configuredDrives();
    const std::vector<std::string> roots =
        rkOfferedDriveRoots([&configured](const std::string& root) { return !configured.nestsWith(root); });
    sourceList_.refill(view(), roots, 0);
    // Source and destination differ by default whenever two drives exist.
    destinationList_.refill(view(), roots, 1);
}

void rkLogicMainWindow::notice(const char* message, const char* caption)
{
    view().ask({message, caption});
}

bool rkLogicMainWindow::readControls()
{
    return rkDataExchange::get(view(), ids::kFileSize, fileSizeMB_, rkFileCopyWorker::kMinFileSizeMB,
                               rkFileCopyWorker::kMaxFileSizeMB);
}

std::optional<std::uint32_t> rkLogicMainWindow::readFillPercent()
{
    // Empty (or blanks only) tests the drives as they are.
    if (view().text(ids::kFillPercent).find_first_not_of(" \t") == std::string::npos) return 0u;
    std::uint32_t percent = 0;
    if (!rkDataExchange::get(view(), ids::kFillPercent, percent, 0, rkDriveFill::kMaxPercent)) return std::nullopt;
    return percent;
}

void rkLogicMainWindow::writeControls()
{
    rkDataExchange::put(view(), ids::kFileSize, fileSizeMB_);
}

void rkLogicMainWindow::refreshConfigList()
{
    // A refused file size has shown its warning; the field then shows the stored value again.
    readControls();
    std::vector<rkListRow> rows;
    rowDrives_.clear();
    const std::map<std::string, rkListCell> retention = retentionCells(std::as_const(plan_).drives());
    for (std::uint32_t i = 0; i < plan_.configCount(); ++i) {
        const rkDriveConfig& config = plan_.configs()[i];
        if (!config.isConfigured()) continue;
        rkListRow row(columnCount);
        row[columnSrNo] = cell(rkFormat("%d", static_cast<int>(rows.size()) + 1));
        row[columnDrive] = cell(config.driveNameText());
        if (config.isIgnored()) {
            row[columnIgnored] = cell("Yes");
        } else {
            const std::string expected = rkFormat("%.3f MB/s", rkStorageSpace::expectedThroughputMBps(config));
            row[columnIgnored] = cell("No");
            row[columnExpectedWrite] = cell(expected);
            row[columnExpectedRead] = cell(expected);
            if (const auto found = retention.find(config.driveNameText()); found != retention.end())
                row[columnRetention] = found->second;
        }
        rows.push_back(std::move(row));
        rowDrives_.push_back(config.driveNameText());
    }
    view().setRows(ids::kConfigList, rows);
    if (plan_.configCount() > 0 && !rows.empty()) view().selectRow(ids::kConfigList, 0);
    // What the copy test may be offered depends on the drives configured.
    fillCopyLists();
    writeControls();
}

// The plan slot of a row, found by the drive the row shows, as the list keeps no slot of its own.
std::optional<std::uint32_t> rkLogicMainWindow::slotOfRow(int row) const
{
    return plan_.findSlotByDrive(rowDrives_.at(static_cast<std::size_t>(row)));
}

void rkLogicMainWindow::onCommand(int id)
{
    switch (id) {
        case ids::kAddDrive:
            addDriveConfig();
            break;
        case ids::kRemoveDrive:
            removeDriveConfig();
            break;
        case ids::kEditDrive:
            editDriveConfig();
            break;
        case ids::kStartThroughputTest:
            startThroughputTest();
            break;
        case ids::kStartFileCopyTest:
            startFileCopyTest();
            break;
        case rkIds::kCancel:
            confirmClose();
            break;
        default:
            break;
    }
}

bool rkLogicMainWindow::onSystemCommand(int command)
{
    if ((command & ~0xF) != rkIds::resource::kAboutMenuCommand) return false;
    opener_.runAbout();
    return true;
}

void rkLogicMainWindow::addDriveConfig()
{
    const rkTestPlan::Added added =
        plan_.addDrive([this](rkDriveConfig& slot) { return opener_.runDriveConfig(&slot, false); });
    if (added == rkTestPlan::Added::full) {
        notice("Unable to add drive configuration(1). Please try again", "Error");
        return;
    }
    if (added == rkTestPlan::Added::drive) refreshConfigList();
}

void rkLogicMainWindow::removeDriveConfig()
{
    const int row = view().selectedRow(ids::kConfigList);
    if (row < 0) {
        notice("Please select drive configuration to delete", "Validation Error");
        return;
    }
    if (view().ask({"Do you want to remove the selected drive configuration?", "Confirmation",
                    rkQuestionButtons::yesNo}) != rkAnswer::yes)
        return;
    const auto slot = slotOfRow(row);
    if (!slot) {
        notice("Unable to delete the drive configuration. Please try again", "Error");
        return;
    }
    plan_.removeSlot(*slot);
    refreshConfigList();
}

void rkLogicMainWindow::editDriveConfig()
{
    const int row = view().selectedRow(ids::kConfigList);
    if (row < 0) {
        notice("Please select drive configuration to edit", "Validation Error");
        return;
    }
    // Every row comes from a slot of the plan, so its drive is always found.
    const auto slot = slotOfRow(row);
    if (!slot) return;
    if (opener_.runDriveConfig(&plan_.configs()[*slot], true)) refreshConfigList();
}

void rkLogicMainWindow::startThroughputTest()
{
    // A refused file size has shown its warning; it does not concern this test.
    readControls();
    if (plan_.configCount() == 0) {
        notice("Please add at least 1 drive configuration to start the tests", "Validation Error");
        return;
    }
    const std::string duration = durationList_.chosen(view()).value_or(std::string());
    std::uint32_t minutes = rkTestDuration::all().front().minutes;
    for (const rkTestDuration& offered : rkTestDuration::all())
        if (duration == offered.label) minutes = offered.minutes;
    const std::string modeText = modeList_.chosen(view()).value_or(std::string());
    const bool recordingCheck = modeText == rkTestModeNames::kRecordingCheckChoice;
    // The recording check's space check is the write test's, as on the command line.
    const rkTestMode mode =
        recordingCheck ? rkTestMode::write : rkTestModeNames::fromChoice(modeText).value_or(rkTestMode::writeAndRead);
    const std::optional<std::uint32_t> fillPercent = readFillPercent();
    if (!fillPercent) return;

    // The drives stay held from validation to the end of the test: no other test may touch them.
    auto locks = std::make_shared<rkDriveLocks>();
    rkValidationFigures figures;
    figures.options.fillPercent = *fillPercent;
    const rkTestSettings settings{plan_.drives(), minutes, mode};
    if (opener_.runValidation(settings, locks, figures)) {
        if (recordingCheck)
            opener_.runRecordingCheck(settings, figures);
        else
            opener_.runTestResult(settings, figures);
    }
    // The placeholders go once the test has ended, or its validation; a drive that does not answer
    // keeps them for the next validation.
    rkPreRun::removeFills(figures.options, settings, {});
}

void rkLogicMainWindow::startFileCopyTest()
{
    if (!readControls()) return;
    const auto source = sourceList_.chosen(view());
    const auto destination = destinationList_.chosen(view());
    if (!source || !destination) {
        view().ask(rkNoDriveNotice());
        return;
    }
    opener_.runFileCopy(*source, *destination, fileSizeMB_);
}

void rkLogicMainWindow::confirmClose()
{
    if (view().ask({"Do you want to close the application?", "Confirmation", rkQuestionButtons::yesNo}) ==
        rkAnswer::yes)
        view().close(rkDialogResult::cancel);
}
