#pragma once

#include <QAbstractButton>

// A text link in the accent colour and the caption style: it opens something outside the
// panel.
class LinkButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
