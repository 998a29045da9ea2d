/*
 * Puts a widget's picture on one display or on all of them, and moves rotating widgets along.
 * tick() finds the widget whose turn it is and hands it to apply(), which picks a readable image
 * and the target outputs and starts the coroutine set(). m_applying is raised before set() and
 * lowered at its end, so one change runs at a time. A success is told through applied(), a failure
 * through error() and changed().
 */
#include "services/system/WallpaperService.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "platform/Clock.h"
#include "platform/DesktopPictureSetter.h"
#include "platform/DisplayIdentity.h"
#include "services/ServicesLog.h"
#include "services/system/WallpaperCycle.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

const QString wallpaperKind = u"wallpaper"_s;

// A failure that carries no sentence of ours: logged, and told in one.
QString wallpaperUnexpected(const std::exception &error)
{
    qCWarning(lcSystem) << "The desktop picture could not be set:" << error.what();
    return u"The desktop picture could not be set."_s;
}

} // namespace

WallpaperService::WallpaperService(Clock &clock, QObject *parent)
    : WallpaperService(DesktopPictureSetter::forCurrentDesktop(), &WallpaperService::systemScreens, clock,
                       parent)
{
}

WallpaperService::WallpaperService(std::unique_ptr<DesktopPictureSetter> setter, ScreenSource screens,
                                   Clock &clock, QObject *parent)
    : QObject(parent)
    , m_setter(std::move(setter))
    , m_screens(std::move(screens))
    , m_clock(clock)
{
}

WallpaperService::~WallpaperService() = default;

QList<WallpaperService::Screen> WallpaperService::systemScreens()
{
    QList<Screen> screens;
    for (const QScreen *screen : QGuiApplication::screens()) {
        screens.append(Screen { screenID(screen), screen->name() });
    }
    return screens;
}

void WallpaperService::fail(const QString &message)
{
    m_error = message;
    Q_EMIT changed();
}

void WallpaperService::apply(const DockWidget &widget, bool next)
{
    if (m_applying) {
        return;
    }
    // A folder or a file that is no image would leave a blank desktop, so neither counts.
    QStringList available;
    for (const QString &path : WallpaperCycle::listed(widget)) {
        if (QFileInfo(path).isFile() && QImageReader(path).canRead()) {
            available.append(path);
        }
    }
    // The empty path is never among the listed ones, so without `next` the first available picture
    // is chosen. The same happens when the current picture has since become unreadable: the
    // rotation starts over.
    const QString current = next ? widget.options.value(WidgetOption::currentWallpaper) : QString();
    const std::optional<QString> chosen = WallpaperCycle::next(available, current);
    if (!chosen) {
        fail(u"Choose an available image first."_s);
        return;
    }

    const QString display = widget.options.value(WidgetOption::wallpaperDisplay, u"all"_s);
    const QList<Screen> screens = m_screens();
    QList<QString> outputs;
    if (display == "all"_L1) {
        if (!screens.isEmpty()) {
            // Every display at once: empty names no single output.
            outputs.append(QString());
        }
    } else {
        for (const Screen &screen : screens) {
            if (screen.id == display) {
                outputs.append(screen.output);
            }
        }
    }
    if (outputs.isEmpty()) {
        fail(u"The selected display is not connected."_s);
        return;
    }
    // Raised before set() is called, because the coroutine runs at once up to its first wait and
    // may even finish there.
    m_applying = true;
    Q_EMIT changed();
    set(widget.id, *chosen, outputs);
}

// The parameters are copies: apply() returns at the first wait, and references to its locals would
// then dangle.
QCoro::Task<> WallpaperService::set(QUuid widget, QString path, QList<QString> outputs)
{
    const QPointer<WallpaperService> self(this);
    QString failure;
    try {
        // The first output that fails ends the loop; those before it have already been given the
        // new picture.
        for (const QString &output : outputs) {
            co_await m_setter->set(path, output);
            if (!self) {
                co_return;
            }
        }
    } catch (const DomainError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = wallpaperUnexpected(error);
    }
    // The handlers above touch no member, so a failure that comes in after the service is gone
    // ends here.
    if (!self) {
        co_return;
    }
    // Lowered before the signals, so a listener may call apply() again right away.
    m_applying = false;
    if (!failure.isEmpty()) {
        fail(failure);
        co_return;
    }
    m_error.clear();
    // The real time, even while a test mode freezes the store's clock.
    Q_EMIT applied(widget, path, WallpaperCycle::stamp(m_clock.now()));
    Q_EMIT changed();
}

void WallpaperService::tick(const QList<DockWidget> &widgets, const QDateTime &now)
{
    for (const DockWidget &widget : widgets) {
        if (widget.kind == wallpaperKind && widget.options.value(WidgetOption::cycleWallpaper) == "true"_L1) {
            if (WallpaperCycle::isDue(widget, now)) {
                // A failed change reports no stamp to store, so the widget stays due and the next
                // tick tries again.
                apply(widget, true);
            }
            return;
        }
    }
}
