#pragma once

#include <QLabel>

// A static text of a dialog table. A line one text high that is wider than its control, such as
// a message that names a long mount point, is elided in the middle so that the drive's
// distinctive end stays in sight, and shows its full text as a tooltip. Texts are always plain:
// a drive root may hold characters that would read as markup.
class rkStaticText : public QLabel {
    Q_OBJECT

public:
    explicit rkStaticText(const QString& text, QWidget* parent = nullptr);

    static constexpr Qt::TextElideMode kElideMode = Qt::ElideMiddle;
    // The text as the control paints it.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
