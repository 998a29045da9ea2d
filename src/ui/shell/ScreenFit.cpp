#include "ui/shell/ScreenFit.h"

#include "model/shell/ShellPlacement.h"
#include "ui/shell/DisplayWatch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

QMargins frameOf(const QWidget &window)
{
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return { inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
             outer.bottom() - inner.bottom() };
}

QScreen *screenOf(const QWidget &window)
{
    if (QScreen *screen = QGuiApplication::screenAt(window.frameGeometry().center())) {
        return screen;
    }
    return window.screen() ? window.screen() : QGuiApplication::primaryScreen();
}

// The least size the window's scrolled content can be drawn whole in; `whole` when the window
// holds no scroll area of its own.
QSize leastContent(const QWidget &window, QSize whole)
{
    const auto *scroll = window.findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    const QWidget *content = scroll ? scroll->widget() : nullptr;
    if (!content) {
        return whole;
    }
    return content->minimumSizeHint().expandedTo(content->minimumSize());
}

} // namespace

ScreenFit::ScreenFit(QWidget &window, QSize wanted, bool fixed, bool scrolls,
                     std::function<QList<QRect>()> docks)
    : QObject(&window)
    , m_window(window)
    , m_wanted(wanted)
    , m_fixed(fixed)
    , m_scrolls(scrolls)
    , m_docks(std::move(docks))
{
    if (fixed) {
        window.setFixedSize(wanted);
    } else {
        window.resize(wanted);
    }
    window.installEventFilter(this);
    // A window its display left behind, or one the display shrank from under, comes back whole.
    new DisplayWatch(*this, [this] {
        if (m_window.isVisible() && !DisplayWatch::holdsWhole(m_window.frameGeometry())) {
            fit();
        }
    });
}

ScreenFit *ScreenFit::of(const QWidget *window)
{
    return window ? window->findChild<ScreenFit *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QRect ScreenFit::freeArea() const
{
    const QScreen *screen = screenOf(m_window);
    if (!screen) {
        return {};
    }
    QList<QRectF> docks;
    if (m_docks) {
        for (const QRect &dock : m_docks()) {
            docks.append(QRectF(dock));
        }
    }
    return ShellPlacement::freeArea(QRectF(screen->availableGeometry()), docks).toRect();
}

void ScreenFit::fit(std::optional<QPoint> origin)
{
    const QRect visible = freeArea();
    // A maximised or full-screen window has its place from the window manager.
    if (visible.isEmpty() || (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        return;
    }
    m_frame = frameOf(m_window);
    const QSize extra(m_frame.left() + m_frame.right(), m_frame.top() + m_frame.bottom());
    // Shown again, a resizable window keeps the size the user gave it where that fits.
    const bool anew = origin || m_fixed;
    QSize inner = anew ? m_wanted : m_window.size();
    if (anew && m_scrolls) {
        // Content cut short in one direction gets room for its scroll bar in the other, so it
        // is not cut there as well; the window grows by the bar only where the content cannot
        // give up that room itself.
        const int bar = m_window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &m_window);
        const QSize room = visible.size() - extra;
        const QSize wanted = inner;
        const QSize content = leastContent(m_window, wanted);
        if (wanted.height() > room.height()) {
            inner.setWidth(std::max(wanted.width(), content.width() + bar));
        }
        if (wanted.width() > room.width()) {
            inner.setHeight(std::max(wanted.height(), content.height() + bar));
        }
    }
    // A fixed window shrinks as far as the area asks: its content scrolls.
    const QSizeF least = m_fixed ? QSizeF(0, 0)
                                 : QSizeF(m_window.minimumSize().expandedTo(m_window.minimumSizeHint()) + extra);
    const QRect kept = ShellPlacement::keptOnScreen(QRectF(QPointF(origin.value_or(m_window.pos())),
                                                           QSizeF(inner + extra)),
                                                    least, QRectF(visible))
                           .toRect();
    if (m_fixed) {
        m_window.setFixedSize(kept.size() - extra);
    } else {
        m_window.resize(kept.size() - extra);
    }
    m_window.move(kept.topLeft());
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        // Shown anew, perhaps on a screen that changed meanwhile; the window manager's frame
        // comes with the first move after the window is mapped.
        if (event->type() == QEvent::Show || (event->type() == QEvent::Move && frameOf(m_window) != m_frame)) {
            fit();
        }
    }
    return QObject::eventFilter(watched, event);
}
