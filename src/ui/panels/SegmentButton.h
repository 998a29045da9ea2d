#pragma once

#include <QAbstractButton>

// One segment of a panel's segmented control (a source picker, a sort order, a group): a
// checkable button with a title and, if given, a symbol before it, that shows the chosen segment
// filled with the accent and white ink, clearly apart from the others on a faint fill, and presses
// down while held. Put several in an exclusive QButtonGroup.
class SegmentButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SegmentButton(const QString &text, QWidget *parent = nullptr);

    // A system symbol drawn before the title.
    void setSymbol(const QString &symbol);
    const QString &symbol() const { return m_symbol; }
    // Where a row of segments is too narrow for every title, each shows its symbol alone and
    // its title becomes its tooltip.
    void setTitleShown(bool shown);
    bool isTitleShown() const { return m_titleShown; }
    // The width the segment asks for with its title shown.
    int titledWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    double symbolSide() const;

    QString m_symbol;
    bool m_titleShown = true;
    bool m_hovered = false;
};
