#pragma once

#include <QAbstractButton>

// An on/off switch: a pill with a knob, filled with the accent colour when on. Its title is
// its accessible name only; it shows no text.
class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
