#pragma once

#include <QAbstractButton>

// One segment of a panel's segmented control (a source picker, a sort order): a checkable button
// that shows the chosen segment filled with the accent and white text, clearly apart from the
// others on a faint fill, and presses down while held. Put several in an exclusive QButtonGroup.
class SegmentButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SegmentButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};
