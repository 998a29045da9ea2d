#pragma once

#include <QWidget>

class QHBoxLayout;

// A list row standing on its own in a section (a profile, a widget): its parts in one line,
// vertically centred, padded on every side, on the faint tile fill in a rounded box.
class SettingsTile : public QWidget
{
    Q_OBJECT

public:
    SettingsTile(int padding, double radius, QWidget *parent = nullptr);

    QHBoxLayout *line() const { return m_line; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    QHBoxLayout *m_line;
};
