#include "ui/windows/WindowSwitcherPanel.h"

#include "model/common/DisplayText.h"
#include "model/windows/PinnedWindow.h"
#include "services/windows/WindowService.h"
#include "store/AppStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/windows/WindowRow.h"
#include "ui/windows/WindowRowStack.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

// What a row shows of its window, beyond its picture.
QString switcherRowKey(const AccessibleWindow &window)
{
    return window.id + u'\n' + window.title + u'\n' + window.app.name + (window.minimized ? u"\nm"_s : u"\n-"_s);
}

// Whether the rows of one list show the other's windows as they are: with the same titles, app
// names and states, in the same order.
bool showSame(const QList<AccessibleWindow> &shown, const QList<AccessibleWindow> &windows)
{
    if (shown.size() != windows.size()) {
        return false;
    }
    if (shown.constData() == windows.constData()) {
        return true;
    }
    return std::equal(shown.cbegin(), shown.cend(), windows.cbegin(),
                      [](const AccessibleWindow &a, const AccessibleWindow &b) {
                          return a.id == b.id && a.title == b.title && a.app.name == b.app.name
                              && a.minimized == b.minimized;
                      });
}

// Rows taken away at once that leave enough freed memory to hand back to the system.
constexpr qsizetype rowsWorthReleasing = 20;
// Rows of windows that went are deleted this many a frame: hundreds of windows closing at once
// would otherwise hold the event loop while thousands of widgets are taken down.
constexpr qsizetype rowsDeletedPerTurn = 25;
constexpr int frameMs = 16;
// Rows deleted whose memory goes back to the system together while a long list is taken down:
// each handing back costs as much as all the memory then free, a whole list's at once a stall.
constexpr qsizetype rowsReleasedTogether = 250;

bool isPinnedWindow(const QList<DockWidget> &widgets, const AccessibleWindow &window)
{
    return PinnedWindow::isPinned(widgets, window.app.bundleIdentifier, window.title);
}

} // namespace

WindowSwitcherPanel::WindowSwitcherPanel(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_service(panel.store().windows())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_trust = captionLabel(WindowService::untrustedMessage, this);
    layout->addWidget(m_trust);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(Theme::defaultSpacing);
    m_refresh = new QPushButton(tr("Refresh Windows"), this);
    actions->addWidget(m_refresh);
    actions->addStretch(1);
    m_capture = captionLabel(tr("Window pictures need an X11 session."), this);
    m_capture->setWordWrap(false);
    actions->addWidget(m_capture);
    layout->addLayout(actions);

    m_message = captionLabel(QString(), this);
    layout->addWidget(m_message);
    m_pinned = captionLabel(QString(), this);
    layout->addWidget(m_pinned);

    m_list = new WindowRowStack(12);
    m_scroll = new BoundedScroll(m_list, listLimit, this);
    m_scroll->setAccessibleName(tr("Windows"));
    layout->addWidget(m_scroll);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &WindowSwitcherPanel::buildInView);
    // The first rows are measured before the panel is laid out, narrower than they end up: laid
    // out, shorter, they may fit the view exactly and leave nothing to scroll to the rest by.
    m_list->installEventFilter(this);
    connect(m_refresh, &QPushButton::clicked, this, &WindowSwitcherPanel::refresh);
    connect(&m_service, &WindowService::changed, this, &WindowSwitcherPanel::evaluate);
    connect(&m_panel, &WidgetPanel::changed, this, &WindowSwitcherPanel::evaluate);
    // The windows are read before the panel's window takes its size, not only as it shows: the
    // rows would otherwise grow the window once shown, and over many windows each resize holds
    // the X server, and the dock waiting for its replies, in a pass over them all. Read again as
    // the panel shows, the same lists are not listed twice.
    readWindows();
}

WindowSwitcherPanel::~WindowSwitcherPanel() = default;

bool WindowSwitcherPanel::isPinned() const
{
    return m_panel.widget().kind == PinnedWindow::kind;
}

bool WindowSwitcherPanel::previewsWanted() const
{
    return m_panel.store().config().desktopOptions().windowPreviews;
}

QList<AccessibleWindow> WindowSwitcherPanel::matches() const
{
    if (!isPinned()) {
        return m_service.windows();
    }
    const QString title = m_panel.widget().options.value(PinnedWindow::windowTitleKey);
    QList<AccessibleWindow> found;
    for (const AccessibleWindow &window : m_service.windows()) {
        if (window.title == title) {
            found.append(window);
        }
    }
    return found;
}

void WindowSwitcherPanel::readWindows()
{
    const QString bundleId = m_panel.widget().options.value(PinnedWindow::bundleIdKey);
    m_service.refresh(bundleId.isEmpty() ? std::nullopt : std::optional(bundleId));
}

void WindowSwitcherPanel::refresh()
{
    readWindows();
    if (previewsWanted()) {
        m_service.loadPreviews();
    }
}

bool WindowSwitcherPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Resize) {
        buildInView();
    }
    return QWidget::eventFilter(watched, event);
}

void WindowSwitcherPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void WindowSwitcherPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_service.stopPreviews();
}

void WindowSwitcherPanel::evaluate()
{
    const bool trusted = m_service.isTrusted();
    m_trust->setVisible(!trusted);
    m_capture->setVisible(previewsWanted() && !m_service.canCapture());

    // The note above already says what the window manager lacks.
    const QString message = m_service.message() == WindowService::untrustedMessage && !trusted
        ? QString()
        : m_service.message();
    m_message->setText(DisplayText::clipped(message));
    m_message->setVisible(!message.isEmpty());

    const QList<AccessibleWindow> windows = matches();
    const bool missing = isPinned() && windows.isEmpty();
    if (missing) {
        const QMap<QString, QString> options = m_panel.widget().options;
        const auto named = options.constFind(PinnedWindow::appNameKey);
        const QString appName = named != options.cend() ? DisplayText::isolated(*named) : tr("its app");
        m_pinned->setText(tr("The pinned window is not open. Open it in %1, then refresh.").arg(appName));
    }
    m_pinned->setVisible(missing);

    // A picture that came, or a list read again unchanged, rebuilds no row.
    if (showSame(m_shown, windows)) {
        // Kept shared with the list read last, not with an older copy.
        m_shown = windows;
    } else {
        rebuildRows(windows);
    }
    const QList<DockWidget> widgets = m_panel.store().widgets();
    bool reshaped = false;
    for (WindowRow *row : std::as_const(m_rows)) {
        reshaped |= showRowState(*row, widgets);
    }
    // A picture that came or went changed its row's height; otherwise every row stays where it is.
    if (reshaped) {
        m_list->placeAll();
    }
    m_scroll->setVisible(!m_rows.isEmpty());
    m_scroll->updateGeometry();
    // A picture makes rows taller, so fewer are in view; none shown is none less.
    buildInView();
}

bool WindowSwitcherPanel::showRowState(WindowRow &row, const QList<DockWidget> &widgets) const
{
    row.setPinned(isPinnedWindow(widgets, row.window()));
    return row.setPicture(m_service.previews().value(row.window().id));
}

void WindowSwitcherPanel::rebuildRows(const QList<AccessibleWindow> &windows)
{
    // Rows of windows still listed stay as they are, so that windows closing elsewhere neither
    // build the list anew nor scroll it back to the top.
    QHash<QString, WindowRow *> built;
    for (WindowRow *row : std::as_const(m_rows)) {
        built.insert(switcherRowKey(row->window()), row);
    }
    const qsizetype wasBuilt = m_rows.size();
    const QList<DockWidget> widgets = m_panel.store().widgets();
    m_list->clear();
    m_rows.clear();
    m_shown = windows;
    m_firstUnbuilt = 0;
    for (; m_firstUnbuilt < windows.size(); ++m_firstUnbuilt) {
        WindowRow *row = built.take(switcherRowKey(windows.at(m_firstUnbuilt)));
        if (row) {
            m_list->append(row);
            m_rows.append(row);
        } else if (m_rows.size() < wasBuilt) {
            buildRow(windows.at(m_firstUnbuilt), widgets);
        } else {
            break;
        }
    }
    for (WindowRow *gone : std::as_const(built)) {
        gone->hide();
        m_gone.append(gone);
    }
    m_goneSinceTrim += built.size();
    if (!built.isEmpty() && !m_deleting) {
        m_deleting = true;
        QTimer::singleShot(0, this, &WindowSwitcherPanel::deleteGoneRows);
    }
    buildInView();
}

void WindowSwitcherPanel::deleteGoneRows()
{
    // The rows of the turns before are deleted by now.
    if (m_deletedSinceTrim >= rowsReleasedTogether) {
        m_deletedSinceTrim = 0;
        malloc_trim(0);
    }
    for (qsizetype count = 0; count < rowsDeletedPerTurn && !m_gone.isEmpty(); ++count) {
        // The click that asked for the change may still run inside the row.
        if (WindowRow *row = m_gone.takeFirst()) {
            row->deleteLater();
            ++m_deletedSinceTrim;
        }
    }
    if (!m_gone.isEmpty()) {
        QTimer::singleShot(frameMs, this, &WindowSwitcherPanel::deleteGoneRows);
        return;
    }
    m_deleting = false;
    if (m_goneSinceTrim >= rowsWorthReleasing) {
        m_goneSinceTrim = 0;
        m_deletedSinceTrim = 0;
        // Once the rows are deleted, gives the memory they held back to the system. The style
        // keeps a picture of every button it drew, keyed by that button's own palette, which no
        // button matches again once it is deleted: hundreds of rows leave megabytes of them until
        // the cache overflows. And the allocator keeps the freed pages of a large list otherwise,
        // long after its windows are gone.
        QTimer::singleShot(frameMs, this, [] {
            QPixmapCache::clear();
            malloc_trim(0);
        });
    }
}

void WindowSwitcherPanel::buildInView()
{
    if (m_firstUnbuilt >= m_shown.size()) {
        return;
    }
    // Before the list is laid out, its viewport is as tall as it will be at most.
    const int viewport = m_scroll->viewport()->height() > 0 ? m_scroll->viewport()->height() : listLimit;
    const int seen = m_scroll->verticalScrollBar()->value() + std::max(viewport, listLimit);
    const QList<DockWidget> widgets = m_panel.store().widgets();
    const int width = m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : m_list->sizeHint().width();
    bool built = false;
    // One row past the bottom edge: the list can always be scrolled to the next.
    while (m_firstUnbuilt < m_shown.size()) {
        const int height = m_list->heightForWidth(width);
        if (!m_rows.isEmpty() && height > seen) {
            break;
        }
        buildRow(m_shown.at(m_firstUnbuilt++), widgets);
        built = true;
    }
    if (built) {
        m_scroll->setVisible(true);
        m_scroll->updateGeometry();
    }
}

WindowRow *WindowSwitcherPanel::buildRow(const AccessibleWindow &window, const QList<DockWidget> &widgets)
{
    auto *row = new WindowRow(window, !isPinned(), m_list);
    connect(row, &WindowRow::raiseRequested, this, [this](const AccessibleWindow &chosen) { m_service.raise(chosen); });
    connect(row, &WindowRow::minimizeRequested, this,
            [this](const AccessibleWindow &chosen) { m_service.minimize(chosen); });
    connect(row, &WindowRow::closeRequested, this, [this](const AccessibleWindow &chosen) { m_service.close(chosen); });
    connect(row, &WindowRow::pinRequested, this, [this](const AccessibleWindow &chosen) {
        // A second click before the row shows the pin pins nothing more.
        if (isPinnedWindow(m_panel.store().widgets(), chosen)) {
            return;
        }
        if (const std::optional<DockWidget> pinned = m_service.pinnedWidget(chosen)) {
            m_panel.store().addWidget(*pinned);
        }
    });
    // With its picture before it is placed, so that it is placed at its height.
    showRowState(*row, widgets);
    m_list->append(row);
    row->show();
    m_rows.append(row);
    return row;
}
