#pragma once

#include <QGuiApplication>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTest>
#include <algorithm>

// The X screen of a virtual server split into monitors (xrandr's monitors, each a display to Qt),
// the first one on the real output "screen"; the one monitor of the output comes back when this
// goes. Geometries are in the server's pixels.
class XMonitors
{
public:
    struct Monitor
    {
        QString name;
        QRect geometry;
    };

    explicit XMonitors(const QList<Monitor> &monitors)
    {
        for (qsizetype i = 0; i < monitors.size(); ++i) {
            const QRect g = monitors.at(i).geometry;
            xrandr({ QStringLiteral("--setmonitor"), monitors.at(i).name,
                     QStringLiteral("%1/0x%2/0+%3+%4").arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y()),
                     i == 0 ? QStringLiteral("screen") : QStringLiteral("none") });
        }
        // Each monitor a display of its name and place, and no other display.
        m_ready = QTest::qWaitFor(
            [&] {
                const QList<QScreen *> screens = QGuiApplication::screens();
                return screens.size() == monitors.size()
                    && std::all_of(monitors.cbegin(), monitors.cend(), [](const Monitor &monitor) {
                           const QScreen *screen = named(monitor.name);
                           return screen
                               && QRectF(screen->geometry().topLeft() * screen->devicePixelRatio(),
                                         QSizeF(screen->geometry().size()) * screen->devicePixelRatio())
                                      .toRect()
                               == monitor.geometry;
                       });
            },
            10000);
    }
    ~XMonitors()
    {
        for (const QScreen *screen : QGuiApplication::screens()) {
            if (screen->name() != QStringLiteral("screen")) {
                xrandr({ QStringLiteral("--delmonitor"), screen->name() });
            }
        }
        QTest::qWaitFor(
            [] { return QGuiApplication::screens().size() == 1 && named(QStringLiteral("screen")); }, 10000);
    }
    XMonitors(const XMonitors &) = delete;
    XMonitors &operator=(const XMonitors &) = delete;

    // Every monitor is a display to Qt.
    bool ready() const { return m_ready; }

    // The screen split in two halves side by side, "left" on the output and "right".
    static QList<Monitor> halves()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QSize whole = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
        const int half = whole.width() / 2;
        return { { QStringLiteral("left"), QRect(0, 0, half, whole.height()) },
                 { QStringLiteral("right"), QRect(half, 0, whole.width() - half, whole.height()) } };
    }

    static QScreen *named(const QString &name)
    {
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen->name() == name) {
                return screen;
            }
        }
        return nullptr;
    }

    // Takes the monitor away, as a display unplugged; true once Qt has let its display go.
    static bool remove(const QString &name)
    {
        const qsizetype before = QGuiApplication::screens().size();
        xrandr({ QStringLiteral("--delmonitor"), name });
        return QTest::qWaitFor([before] { return QGuiApplication::screens().size() == before - 1; }, 10000);
    }

private:
    static void xrandr(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xrandr"), arguments);
        process.waitForFinished(20000);
    }

    bool m_ready = false;
};
