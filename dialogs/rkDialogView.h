#pragma once

#include <string>
#include <vector>

// What a dialog's logic asks of the window that shows it. Controls are named by their ids in the
// dialog's table; texts are UTF-8. Each front end maps these calls one to one onto its toolkit
// (Qt widgets, or dialog items, list-view messages, message boxes and timers of a native dialog),
// so the behaviour lives once, in the logic, and never in a view.

// A message box: its text, caption, buttons and icon.
enum class rkQuestionButtons { ok, yesNo };
enum class rkQuestionIcon { none, warning };
// The values a native message box returns for its buttons.
enum class rkAnswer { ok = 1, yes = 6, no = 7 };

struct rkQuestion {
    std::string text;
    std::string caption;
    rkQuestionButtons buttons = rkQuestionButtons::ok;
    rkQuestionIcon icon = rkQuestionIcon::none;
};

// A "Save As" dialog: its caption, the file name it suggests and the kind of file it saves, as
// "Report page" with its suffixes ("html", "htm"). The view chooses the folder it opens in.
struct rkSaveFileQuestion {
    std::string caption;
    std::string suggestedName;
    std::string kindName;
    std::vector<std::string> suffixes;
};

// How a modal run ends: the result its caller sees.
enum class rkDialogResult { cancel, ok };

// One column of a list view: its heading and its width in pixels as the table draws it. A view may
// widen a column to its contents, never narrow it below this width.
struct rkListColumn {
    std::string heading;
    int width = 0;
    // The widest a view makes the column for its contents (never below `width`); 0 for no limit.
    // A cell beyond it is shortened in its middle and shows itself whole in its tooltip.
    int maxWidth = 0;

    // How wide a view makes the column whose heading and widest cell take contentsWidth pixels.
    int fittedWidth(int contentsWidth) const;
};

// The drive column of a list is capped: a long root must not push the figures beside it out of
// sight.
inline constexpr int rkDriveColumnMaxWidth = 160;

// One cell of a list view and the tooltip the pointer shows on it.
struct rkListCell {
    std::string text;
    std::string toolTip;
};
using rkListRow = std::vector<rkListCell>;

class rkDialogView {
public:
    virtual ~rkDialogView() = default;

    // The text of a static text, button, check box, group box or edit.
    virtual void setText(int id, const std::string& text) = 0;
    // What the user typed into an edit.
    virtual std::string text(int id) const = 0;
    virtual void enable(int id, bool enabled) = 0;
    virtual void show(int id, bool visible) = 0;
    // Moves the keyboard focus to the control; an edit also selects all its text.
    virtual void focus(int id) = 0;

    virtual void setChecked(int id, bool checked) = 0;
    virtual bool isChecked(int id) const = 0;

    // A drop-down list: its items, the one selected (-1 for none).
    virtual void setItems(int id, const std::vector<std::string>& items) = 0;
    virtual void select(int id, int index) = 0;
    virtual int selection(int id) const = 0;

    // A list view: its columns once, then its rows whenever they change (the selection goes with
    // the old rows).
    virtual void setColumns(int id, const std::vector<rkListColumn>& columns) = 0;
    virtual void setRows(int id, const std::vector<rkListRow>& rows) = 0;
    virtual void selectRow(int id, int row) = 0;
    // The first selected row, -1 for none.
    virtual int selectedRow(int id) const = 0;

    // Shows a message box and returns once it is answered; the dialog's timers and worker reports
    // keep arriving meanwhile, as under a native message box.
    virtual rkAnswer ask(const rkQuestion& question) = 0;
    // Shows a "Save As" dialog and returns the path chosen, as the platform's file calls take it;
    // empty when the user cancels. A name typed without a suffix gets the first one, and
    // replacing a file is confirmed first.
    virtual std::string chooseSaveFile(const rkSaveFileQuestion& question) = 0;

    // A periodic timer by its id in rkIds: starting a running one restarts it.
    virtual void startTimer(int id, int milliseconds) = 0;
    virtual void killTimer(int id) = 0;

    // Ends the modal run; the view reports the end back through the logic's onEnded.
    virtual void close(rkDialogResult result) = 0;
};
