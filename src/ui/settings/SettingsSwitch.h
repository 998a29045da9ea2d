#pragma once

#include <QAbstractButton>

// The small on/off switch of the settings: a rounded track, accent-filled while on, with a round
// knob at the end it points to. It shows no label of its own; its accessible name is the title
// of the row it sits in. Space toggles it while it has focus.
class SettingsSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SettingsSwitch(const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
};
