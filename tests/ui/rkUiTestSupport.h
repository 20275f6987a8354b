#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "drives/rkDriveConfig.h"
#include "platform/rkPlatformDrives.h"
#include "support/rkTestFolder.h"
#include "ui/rkFileDialog.h"
#include "ui/rkMessageBox.h"
#include "ui/rkQtDialogView.h"

// Helpers for driving the program's dialogs from Qt tests.

// One message box as the program asked it.
struct rkAskedBox {
    QString text;
    QString caption;
    rkMessageButtons buttons;
    rkMessageIcon icon;
};

// Answers the program's message boxes while it lives and keeps what they asked.
// By default a question takes the next answer armed with answer(), before the click that shows
// it, and an unarmed question is answered No; every other box is answered OK. An answer given to
// the constructor or answerWith() answers every box instead, chosen per box, so a test may also
// wait inside one, as a real box's own event loop would.
class rkMessageBoxAnswers {
public:
    using Answer = std::function<int(const rkAskedBox&)>;

    rkMessageBoxAnswers() : rkMessageBoxAnswers([this](const rkAskedBox& box) { return armedAnswer(box); }) {}
    explicit rkMessageBoxAnswers(Answer answer) : answer_(std::move(answer))
    {
        rkSetMessageBoxFunction([this](QWidget*, const QString& text, const QString& caption, rkMessageButtons buttons,
                                       rkMessageIcon icon) {
            const rkAskedBox box{text, caption, buttons, icon};
            asked.push_back(box);
            return answer_(box);
        });
    }
    explicit rkMessageBoxAnswers(int answer) : rkMessageBoxAnswers([answer](const rkAskedBox&) { return answer; }) {}
    ~rkMessageBoxAnswers() { rkSetMessageBoxFunction({}); }
    rkMessageBoxAnswers(const rkMessageBoxAnswers&) = delete;
    rkMessageBoxAnswers& operator=(const rkMessageBoxAnswers&) = delete;

    // Arms the answer to the next question that no earlier armed answer has taken.
    void answer(int answer) { armed_.push_back(answer); }
    void answerWith(Answer answer) { answer_ = std::move(answer); }
    void answerWith(int answer)
    {
        answer_ = [answer](const rkAskedBox&) { return answer; };
    }

    // Each box as "caption: text".
    QStringList shown() const
    {
        QStringList result;
        for (const rkAskedBox& box : asked) result << box.caption + ": " + box.text;
        return result;
    }
    std::vector<rkMessageIcon> icons() const
    {
        std::vector<rkMessageIcon> result;
        for (const rkAskedBox& box : asked) result.push_back(box.icon);
        return result;
    }
    void clear() { asked.clear(); }

    std::vector<rkAskedBox> asked;

private:
    int armedAnswer(const rkAskedBox& box)
    {
        if (box.buttons != rkMessageButtons::yesNo) return rkAnswerOk;
        if (armed_.empty()) return rkAnswerNo;
        const int answer = armed_.front();
        armed_.pop_front();
        return answer;
    }

    Answer answer_;
    std::deque<int> armed_;
};

// Answers the program's save-file dialogs with one path while it lives (an empty one cancels) and
// keeps the caption and suggested path of each.
class rkSaveFileAnswer {
public:
    explicit rkSaveFileAnswer(const QString& path)
    {
        rkSetSaveFileFunction([this, path](QWidget*, const QString& caption, const QString& suggested, const QString&) {
            asked.push_back({caption, suggested});
            return path;
        });
    }
    ~rkSaveFileAnswer() { rkSetSaveFileFunction({}); }
    rkSaveFileAnswer(const rkSaveFileAnswer&) = delete;
    rkSaveFileAnswer& operator=(const rkSaveFileAnswer&) = delete;

    std::vector<std::pair<QString, QString>> asked;
};

// Temporary folders standing as the machine's fixed drives, in root order, for as long as it lives.
class rkTestDrives {
public:
    explicit rkTestDrives(int count)
    {
        for (int i = 0; i < count; ++i) folders_.push_back(std::make_unique<rkTestFolder>());
        std::sort(folders_.begin(), folders_.end(), [](const auto& a, const auto& b) { return a->root() < b->root(); });
        std::vector<rkPlatformDrives::DriveRoot> roots;
        for (const auto& folder : folders_) roots.push_back({folder->root(), rkPlatformDrives::DriveType::fixed});
        rkPlatformDrives::setCatalogue([roots] { return roots; });
    }
    ~rkTestDrives() { rkPlatformDrives::setCatalogue({}); }
    rkTestDrives(const rkTestDrives&) = delete;
    rkTestDrives& operator=(const rkTestDrives&) = delete;

    QString root(int index) const { return QString::fromStdString(folders_.at(index)->root()); }

private:
    std::vector<std::unique_ptr<rkTestFolder>> folders_;
};

// Roots the drive lists offer, whether or not they exist, for as long as it lives.
class rkListedRoots {
public:
    explicit rkListedRoots(const std::vector<std::string>& roots)
    {
        std::vector<rkPlatformDrives::DriveRoot> listed;
        for (const auto& root : roots) listed.push_back({root, rkPlatformDrives::DriveType::fixed});
        rkPlatformDrives::setCatalogue([listed] { return listed; });
    }
    ~rkListedRoots() { rkPlatformDrives::setCatalogue({}); }
    rkListedRoots(const rkListedRoots&) = delete;
    rkListedRoots& operator=(const rkListedRoots&) = delete;
};

inline rkDriveConfig rkPlanSlot(const std::string& root, std::uint32_t cameras, std::uint32_t kbps,
                                bool ignored = false)
{
    rkDriveConfig config;
    config.applySettings(root, cameras, kbps, ignored);
    return config;
}

// Runs a dialog the test owns in its modal loop, as the program does, and drives it from inside
// that loop. A dialog that `drive` leaves open fails the test and is ended, so that no test hangs
// on it.
inline int rkRunModal(rkQtDialogView& dialog, const std::function<void()>& drive)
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

// Acts on the next modal dialog of type T that the program opens, as soon as it runs. Whatever the
// action leaves open is closed with the cancel result, so a test never waits on a dialog nobody
// answers.
template <typename T>
class rkModalAnswer {
public:
    explicit rkModalAnswer(std::function<void(T*)> action) : action_(std::move(action))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer_.stop();
            ran_ = true;
            action_(dialog);
            if (dialog->isVisible()) {
                leftOpen_ = true;
                dialog->done(QDialog::Rejected);
            }
        });
        timer_.start();
    }

    bool ran() const { return ran_; }
    bool leftOpen() const { return leftOpen_; }

private:
    std::function<void(T*)> action_;
    QTimer timer_;
    bool ran_ = false;
    bool leftOpen_ = false;
};

// Waits, handling events, until the condition holds; generous, so a slow machine never fails.
inline bool rkWaitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 60000);
}

// Clicks the dialog's push button with its control id in the dialog's table; by default the
// cancel button, the one button of the dialogs that run a test.
inline void rkClickButton(QWidget& dialog, int id = rkQtDialogView::kIdCancel)
{
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
    QVERIFY2(button, qPrintable(QStringLiteral("no button id%1").arg(id)));
    QTest::mouseClick(button, Qt::LeftButton);
}

inline QString rkButtonText(const rkQtDialogView& dialog)
{
    return dialog.control<QPushButton>(rkQtDialogView::kIdCancel)->text();
}

inline QString rkLabelText(const rkQtDialogView& dialog, int id)
{
    const auto* label = dialog.control<QLabel>(id);
    return label ? label->text() : QStringLiteral("<no label %1>").arg(id);
}

// The texts of the static controls, in the order of their ids.
inline QStringList rkLabelTexts(const rkQtDialogView& dialog, std::span<const int> ids)
{
    QStringList texts;
    for (int id : ids) texts << rkLabelText(dialog, id);
    return texts;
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

// Saves the widget as it looks now into the build's screenshot folder.
inline bool rkSaveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = QStringLiteral(KORVEL_SCREENSHOT_DIR);
    return QDir().mkpath(folder) && widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
