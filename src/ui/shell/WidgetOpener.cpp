#include "ui/shell/WidgetOpener.h"

#include "model/shell/WidgetOpening.h"
#include "platform/Clock.h"
#include "platform/Opener.h"
#include "platform/WindowManagerSupport.h"
#include "platform/files/DesktopEntry.h"
#include "services/windows/AppActivation.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/shell/ShellWindows.h"
#include "ui/shell/WidgetPanelWindow.h"

#include <QCursor>
#include <QPixmapCache>
#include <algorithm>
#include <malloc.h>

using namespace std::chrono_literals;

namespace {

// How long the pointer rests on a running app's icon before its windows are shown.
constexpr auto previewDelay = 400ms;

} // namespace

WidgetOpener::WidgetOpener(AppStore &store, ShellWindows &windows, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_windows(windows)
    , m_clock(clock)
{
    connect(&m_windows, &ShellWindows::editorOpening, this, &WidgetOpener::closePanel);
}

WidgetOpener::~WidgetOpener()
{
    delete m_panel;
}

WidgetPanelWindow *WidgetOpener::panel() const
{
    return m_panel;
}

void WidgetOpener::open(const DockWidget &widget)
{
    const WidgetOpening opening = WidgetOpening::of(widget, m_store.config());
    const AppStoreEnvironment &environment = m_store.environment();
    switch (opening.action) {
    case WidgetOpening::Action::bringApp:
        AppActivation::bring(opening.path, m_store.runningApps(), environment.activator, environment.opener);
        return;
    case WidgetOpening::Action::showFolder:
        // Opened as a click on it would be: a path that has become a program is shown, not run.
        if (environment.opener) {
            environment.opener->open(opening.path);
        }
        return;
    case WidgetOpening::Action::nothing:
        return;
    case WidgetOpening::Action::runWorkflow:
        m_store.runWorkflow(opening.steps);
        return;
    case WidgetOpening::Action::openPanel:
        openPanel(widget);
        return;
    }
}

void WidgetOpener::openPanel(const DockWidget &widget)
{
    closePanel();
    auto *panel = new WidgetPanelWindow(m_store, widget);
    panel->addActions(m_actions);
    m_panel = panel;
    m_windows.watch(panel);
    // Sections ask from inside their own click handlers: close once those have returned.
    connect(&panel->panel(), &WidgetPanel::closeRequested, this, &WidgetOpener::closePanel,
            Qt::QueuedConnection);
    connect(
        &panel->panel(), &WidgetPanel::folderIconsRequested, this,
        [this] {
            closePanel();
            m_windows.showFolderIcons();
        },
        Qt::QueuedConnection);
    // The editor closes the panel as it opens.
    connect(&panel->panel(), &WidgetPanel::editRequested, &m_windows, &ShellWindows::editWidget);
    const DockConfiguration &configuration = m_store.config();
    const bool topDock
        = configuration.position == QLatin1String("top") || configuration.layout == DockLayout::revealTop;
    // To the pixel: at two pixels per point Qt's own reading is half a point off on every other
    // pixel.
    const QPointF pointer = WindowManagerSupport::pointer().value_or(QPointF(QCursor::pos()));
    panel->present(pointer, topDock, m_reduceMotion);
}

void WidgetOpener::closePanel()
{
    if (!m_panel) {
        return;
    }
    WidgetPanelWindow *panel = m_panel;
    m_panel = nullptr;
    panel->close();
    // Once the panel is gone, so is what it left behind: the pictures the style kept of its
    // controls, keyed by their palettes, which no control of a later panel has, and the pages the
    // allocator would otherwise keep of what the panel freed.
    connect(panel, &QObject::destroyed, this, &WidgetOpener::releaseClosedPanel, Qt::QueuedConnection);
    panel->deleteLater();
}

void WidgetOpener::releaseClosedPanel()
{
    QPixmapCache::clear();
    malloc_trim(0);
}

void WidgetOpener::scheduleAppPreview(const QString &path, bool inside)
{
    m_preview.reset();
    if (!inside || !m_store.config().desktopOptions().windowPreviews || m_windows.hasActivePanel()) {
        return;
    }
    if (!DesktopEntry::read(path)) {
        return;
    }
    const QString identifier = DesktopEntry::idForPath(path);
    const QList<RunningApp> &running = m_store.runningApps();
    const bool runs = std::any_of(running.cbegin(), running.cend(), [&](const RunningApp &app) {
        return !identifier.isEmpty() && app.bundleIdentifier == identifier;
    });
    if (!runs) {
        return;
    }
    const QPointer<WidgetOpener> self(this);
    m_preview = m_clock.schedule(previewDelay, [self, identifier] {
        if (!self) {
            return;
        }
        const DockWidget windows { QUuid::createUuid(),
                                   QStringLiteral("topApps"),
                                   QStringLiteral("App Windows"),
                                   { { QStringLiteral("bundleID"), identifier } } };
        self->open(windows);
    });
}
