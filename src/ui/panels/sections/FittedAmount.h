#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

// A formatted amount in a large face that may be far wider than its room: on one line, in a
// smaller size down to a second of its own when it has to; below that, on up to three lines
// broken only between groups of digits (AmountLines), never after its sign; and what even those
// cannot hold is cut in the middle at an ellipsis, the whole amount its tooltip. Screen readers
// read the whole amount. Drawn in the window's text colour.
class FittedAmount : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumLines = 3;

    FittedAmount(const QFont &font, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Shown
    {
        QFont font;
        QStringList lines;
    };
    // How the text is shown at a width; the last width asked for is kept, since the layout asks
    // again and again.
    const Shown &shownAt(int width) const;
    Shown fit(int width) const;
    // The step from one line to the next.
    static double lineStep(const QFont &font);

    QFont m_font;
    QString m_text;
    mutable int m_fittedWidth = -1;
    mutable Shown m_fitted;
};
