#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class QWidget;

// Keeps one of the shell's windows on its screen's free area (clear of the panels that reserve
// room and of the docks along its edges, which stand over other windows): its title bar inside,
// and a window larger than the area made as large as the area, down to the least its content
// allows, or else set in the area's top left corner. The window manager's frame is known only
// once the window is shown, so the window is fitted again when that frame arrives; and again
// when its display goes or shrinks from under it.
class ScreenFit : public QObject
{
    Q_OBJECT

public:
    // Gives `window` its size and follows it (and goes with it). `wanted`: its size where there is
    // room for it. `fixed`: the user cannot resize it. `scrolls`: the whole content scrolls when
    // the window is smaller than it, so a scroll bar needs room beside it. `docks`: where the
    // docks stand now, in Qt's screen coordinates.
    ScreenFit(QWidget &window, QSize wanted, bool fixed, bool scrolls, std::function<QList<QRect>()> docks);

    // The one following `window`, if any.
    static ScreenFit *of(const QWidget *window);

    // The free area of the screen the window is on; empty without a screen.
    QRect freeArea() const;

    // Places the window anew, its frame's top left corner at `origin` (Qt's screen coordinates),
    // at the size it wants; without an origin it stays where it stands and as large as it is.
    // Either way it is then kept on the free area.
    void fit(std::optional<QPoint> origin = std::nullopt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    QSize m_wanted;
    bool m_fixed;
    bool m_scrolls;
    std::function<QList<QRect>()> m_docks;
    // The frame the last fit allowed for.
    QMargins m_frame;
};
