#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rkPlatformDrives.h"
#include "support/rkTestFolder.h"
#include "ui/rkMessageBox.h"

// Answers the program's message boxes in the order they are shown and keeps what they said.
// Answers are armed before the click that shows the box; an unarmed question is answered No.
class rkMessageRecorder {
public:
    rkMessageRecorder()
    {
        rkSetMessageBoxFunction([this](QWidget*, const QString& text, const QString& caption, rkMessageButtons buttons,
                                       rkMessageIcon icon) {
            shown_ << caption + ": " + text;
            icons_.push_back(icon);
            const bool question = buttons == rkMessageButtons::yesNo;
            if (question && !answers_.empty()) {
                const int answer = answers_.front();
                answers_.pop_front();
                return answer;
            }
            return question ? int(rkAnswerNo) : int(rkAnswerOk);
        });
    }
    ~rkMessageRecorder() { rkSetMessageBoxFunction({}); }
    rkMessageRecorder(const rkMessageRecorder&) = delete;
    rkMessageRecorder& operator=(const rkMessageRecorder&) = delete;

    void answer(int answer) { answers_.push_back(answer); }
    // Each box as "caption: text".
    const QStringList& shown() const { return shown_; }
    const std::vector<rkMessageIcon>& icons() const { return icons_; }
    int unusedAnswers() const { return static_cast<int>(answers_.size()); }
    void clear()
    {
        shown_.clear();
        icons_.clear();
    }

private:
    QStringList shown_;
    std::vector<rkMessageIcon> icons_;
    std::deque<int> answers_;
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

// Acts on the next modal dialog of type T as soon as it runs. Whatever the action leaves open is
// closed with the cancel result, so a test never waits on a dialog nobody answers.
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

inline void clickButton(QWidget* dialog, int id)
{
    auto* button = dialog->findChild<QPushButton*>(QStringLiteral("id%1").arg(id));
    QVERIFY2(button, qPrintable(QStringLiteral("no button id%1").arg(id)));
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void saveScreenshot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(KORVEL_SCREENSHOT_DIR));
    QVERIFY(widget->grab().save(QStringLiteral(KORVEL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
}
