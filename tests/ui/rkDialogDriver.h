#pragma once

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "drives/rkDriveConfig.h"
#include "ui/rkDialogTemplate.h"
#include "ui/rkMessageBox.h"

// Helpers for driving the program's modal dialogs from Qt tests.

// One message box as the program asked it.
struct rkAskedBox {
    QString text;
    QString caption;
    rkMessageButtons buttons;
};

// Answers the program's message boxes while it lives and keeps what they asked. The answer is
// chosen per box, so a test may also wait inside one, as a real box's own event loop would.
class rkMessageBoxAnswers {
public:
    using Answer = std::function<int(const rkAskedBox&)>;

    explicit rkMessageBoxAnswers(Answer answer) : answer_(std::move(answer))
    {
        rkSetMessageBoxFunction([this](QWidget*, const QString& text, const QString& caption, rkMessageButtons buttons,
                                       rkMessageIcon) {
            const rkAskedBox box{text, caption, buttons};
            asked.push_back(box);
            return answer_(box);
        });
    }
    explicit rkMessageBoxAnswers(int answer) : rkMessageBoxAnswers([answer](const rkAskedBox&) { return answer; }) {}
    ~rkMessageBoxAnswers() { rkSetMessageBoxFunction({}); }
    rkMessageBoxAnswers(const rkMessageBoxAnswers&) = delete;
    rkMessageBoxAnswers& operator=(const rkMessageBoxAnswers&) = delete;

    void answerWith(Answer answer) { answer_ = std::move(answer); }
    void answerWith(int answer)
    {
        answer_ = [answer](const rkAskedBox&) { return answer; };
    }

    std::vector<rkAskedBox> asked;

private:
    Answer answer_;
};

// Runs the dialog's modal loop as the program does and drives it from inside that loop. A dialog
// that `drive` leaves open fails the test and is ended, so that no test hangs on it.
inline int rkRunModal(rkTemplateDialog& dialog, const std::function<void()>& drive)
{
    QTimer::singleShot(0, &dialog, [&] {
        drive();
        if (dialog.isVisible()) {
            QTest::qFail("the test left the dialog open", __FILE__, __LINE__);
            dialog.done(-1);
        }
    });
    return dialog.exec();
}

// Waits, handling events, until the condition holds; generous, so a slow machine never fails.
inline bool rkWaitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 60000);
}

inline QString rkLabelText(const rkTemplateDialog& dialog, int id)
{
    const auto* label = dialog.control<QLabel>(id);
    return label ? label->text() : QStringLiteral("<no label %1>").arg(id);
}

inline QString rkButtonText(const rkTemplateDialog& dialog)
{
    return dialog.control<QPushButton>(rkTemplateDialog::kIdCancel)->text();
}

inline void rkClickButton(rkTemplateDialog& dialog)
{
    QTest::mouseClick(dialog.control<QPushButton>(rkTemplateDialog::kIdCancel), Qt::LeftButton);
}

inline rkDriveConfig rkPlanSlot(const std::string& root, std::uint32_t cameras, std::uint32_t kbps, bool ignored = false)
{
    rkDriveConfig config;
    config.applySettings(root, cameras, kbps, ignored);
    return config;
}

// Texts of the dialog's static lines that do not fit their control in the dialog's font.
inline QStringList rkClippedTexts(const QWidget& dialog)
{
    QStringList clipped;
    for (const auto* label : dialog.findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue;
        const QRect room = label->contentsRect();
        const QSize needed = label->wordWrap() ? QSize(0, label->heightForWidth(room.width()))
                                               : label->fontMetrics().size(0, label->text());
        if (needed.width() > room.width() || needed.height() > room.height()) clipped << label->text();
    }
    return clipped;
}

// Saves the dialog as it looks now into the build's screenshot folder.
inline bool rkSaveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = QStringLiteral(KORVEL_SCREENSHOT_DIR);
    return QDir().mkpath(folder) && widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
