#pragma once

#include <QObject>
#include <QRegion>

class QWidget;

// Without a compositor the see-through corners of a window drawn with rounded corners show
// black. This cuts such a window to its outline, as the dock is cut, whenever it is shown or
// resized; with a compositor the window stays whole, so its corners stay smooth.
class RoundedWindowShape : public QObject
{
    Q_OBJECT

public:
    // The corners the window draws: quarter circles, or the continuous corners of
    // ContinuousCorners.
    enum class Corners
    {
        circular,
        continuous,
    };

    // Follows the top-level `window` from now on, as its child.
    static void follow(QWidget *window, double radius, Corners corners = Corners::circular);
    // The outline of a window of that size, in its own coordinates: the pixels wholly inside its
    // rounded shape.
    static QRegion outline(const QSize &size, double radius, Corners corners = Corners::circular);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RoundedWindowShape(QWidget *window, double radius, Corners corners);
    void apply();

    QWidget *m_window;
    double m_radius;
    Corners m_corners;
    // No compositor ran at the last showing.
    bool m_cut = false;
};
