#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "dialogs/rkControlIds.h"
#include "dialogs/rkDialogTables.h"
#include "dialogs/rkDialogView.h"
#include "dialogs/rkLogicDialog.h"

class QTimer;

// The Qt view of a dialog's logic (rkWin32DialogView is its Win32 twin): the logic it is given
// sets its controls and receives its commands, timer ticks and the end of its modal run.
// The dialog is laid out from a table of dialogs/rkDialogTables: each control with its id, kind,
// text and its place in dialog units, converted to pixels from the dialog's font the way the
// resource compiler's target does (horizontal base from the average advance of A-Z and a-z,
// vertical base from the font height).
class rkQtDialogView : public QDialog, public rkDialogView {
public:
    // The command ids of the two standard buttons, OK and Cancel.
    static constexpr int kIdOk = rkIds::kOk;
    static constexpr int kIdCancel = rkIds::kCancel;

    explicit rkQtDialogView(const rkDialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    // The logic goes first, while every control it might still reach exists.
    ~rkQtDialogView() override;

    // Controls are also found by object name "id<number>", as the tests do.
    QWidget* control(int id) const { return controls_.value(id); }
    template <typename T>
    T* control(int id) const
    {
        return qobject_cast<T*>(control(id));
    }

    // Pixels per four horizontal and eight vertical dialog units of a font.
    static QSize dialogBaseUnits(const QFont& font);
    static QRect toPixels(const QRect& dialogUnits, const QSize& baseUnits);

    // Tests run the dialogs' timers faster; 1.0 is their real pace.
    static void setTimerScale(double scale);

    void setText(int id, const std::string& text) override;
    std::string text(int id) const override;
    void enable(int id, bool enabled) override;
    void show(int id, bool visible) override;
    void focus(int id) override;
    void setChecked(int id, bool checked) override;
    bool isChecked(int id) const override;
    void setItems(int id, const std::vector<std::string>& items) override;
    void select(int id, int index) override;
    int selection(int id) const override;
    void setColumns(int id, const std::vector<rkListColumn>& columns) override;
    void setRows(int id, const std::vector<rkListRow>& rows) override;
    void selectRow(int id, int row) override;
    int selectedRow(int id) const override;
    rkAnswer ask(const rkQuestion& question) override;
    // Opens in the home folder.
    std::string chooseSaveFile(const rkSaveFileQuestion& question) override;
    void startTimer(int id, int milliseconds) override;
    void killTimer(int id) override;
    void close(rkDialogResult result) override;
    // The view's show and close take a control and a result; the widget's own stay in reach.
    using QDialog::close;
    using QDialog::show;

protected:
    // Hands the dialog to its logic, which then sets up the controls.
    void setLogic(std::unique_ptr<rkLogicDialog> logic);
    void showEvent(QShowEvent* event) override;
    // Enter goes where the dialog tables' rule sends it, as in the Windows program.
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override { onCommand(kIdCancel); }
    void accept() override { onCommand(kIdOk); }

private:
    // A push button, Esc and the close box all arrive here as the button's id (Esc and the close
    // box as kIdCancel). The logic takes them; without one kIdOk accepts and kIdCancel rejects.
    void onCommand(int id);
    // A periodic timer keyed by the logic's timer id, running until stopped. (QObject has a
    // startTimer and killTimer of its own.)
    void startDialogTimer(int id, int milliseconds);
    void stopDialogTimer(int id);
    void onTimer(int id);
    QWidget* createControl(const rkControlTemplate& control);

    QHash<int, QWidget*> controls_;
    QHash<int, QTimer*> timers_;
    // The table widths of each list view, the least its columns are wide.
    QHash<int, std::vector<rkListColumn>> columns_;
    std::unique_ptr<rkLogicDialog> logic_;
    const rkDialogTemplate& table_;
    // The control the dialog opens with the focus on, as the native dialog manager picks it.
    int firstFocus_ = rkIdStatic;
    bool shown_ = false;
};
