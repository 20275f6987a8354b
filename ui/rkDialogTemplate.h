#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <vector>

class QTimer;

// A dialog laid out from a table that mirrors a dialog resource: each control with its id, kind,
// text and its place in dialog units, converted to pixels from the dialog's font the way the
// resource compiler's target does (horizontal base from the average advance of A-Z and a-z,
// vertical base from the font height).
enum class rkControlKind { staticText, pushButton, defaultPushButton, edit, dropDownList, checkBox, listView, groupBox, icon };

struct rkControlTemplate {
    int id;
    rkControlKind kind;
    const char* text;
    int x, y, width, height;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

struct rkDialogTemplate {
    int resourceId;
    const char* caption;
    int width, height;
    std::vector<rkControlTemplate> controls;
};

class rkTemplateDialog : public QDialog {
public:
    // The product's command ids for the two standard buttons.
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    explicit rkTemplateDialog(const rkDialogTemplate& dialogTemplate, QWidget* parent = nullptr);

    // Controls are also found by object name "id<number>", as the tests do.
    QWidget* control(int id) const { return controls_.value(id); }
    template <typename T>
    T* control(int id) const { return qobject_cast<T*>(control(id)); }

    // Pixels per four horizontal and eight vertical dialog units of a font.
    static QSize dialogBaseUnits(const QFont& font);
    static QRect toPixels(const QRect& dialogUnits, const QSize& baseUnits);

    // Tests run the product's timers faster; 1.0 is the product's own pace.
    static void setTimerScale(double scale);

protected:
    // A push button, Esc and the close box all arrive here as the button's id (Esc and the close
    // box as kIdCancel). By default kIdOk accepts and kIdCancel rejects.
    virtual void onCommand(int id);
    // A periodic timer keyed by the product's timer id, running until stopped.
    void startProductTimer(int id, int milliseconds);
    void stopProductTimer(int id);
    virtual void onTimer(int id);
    // Ends the modal run with the result.
    void endDialog(int result) { QDialog::done(result); }

    void reject() override { onCommand(kIdCancel); }
    void accept() override { onCommand(kIdOk); }

private:
    QWidget* createControl(const rkControlTemplate& control);

    QHash<int, QWidget*> controls_;
    QHash<int, QTimer*> timers_;
};
