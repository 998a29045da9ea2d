/*
 * Lists applications as rows, by the widget's kind: "applications" shows the installed ones,
 * "appFolder" the chosen paths above the running apps, and other kinds the running apps alone.
 * Signals from the panel and the store lead to evaluate(), which rebuilds the chosen or running
 * rows only when their data differs from what was last shown. A click on a row opens its path or
 * brings its app forward, then asks the panel to close.
 */
#include "ui/panels/sections/AppsSection.h"

#include "model/common/DisplayText.h"
#include "model/configuration/WidgetOption.h"
#include "platform/AppActivator.h"
#include "platform/Opener.h"
#include "platform/files/DesktopEntry.h"
#include "services/icons/NativeIconCache.h"
#include "store/AppStore.h"
#include "store/InstalledApps.h"
#include "ui/panels/InstalledAppRows.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

AppRow::AppRow(const QIcon &icon, const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    // The clipped name becomes the button's text, which the accessible name, the size hint and the
    // painting all use.
    setText(DisplayText::clipped(name));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
}

QString AppRow::nameForPath(const QString &path)
{
    // A desktop entry that can't be read or has an empty name falls through to its file name.
    if (Opener::isDesktopEntry(path)) {
        if (const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
            entry && !entry->name().isEmpty()) {
            return DisplayText::clipped(entry->name());
        }
    }
    const QString file = QFileInfo(path).fileName();
    const qsizetype dot = file.lastIndexOf(u'.');
    // Only the last extension goes: "a.tar.gz" gives "a.tar". A dot in first place doesn't count,
    // so ".hidden" stays whole, as does a name without a dot, where the index is -1.
    return dot > 0 ? file.left(dot) : file;
}

QSize AppRow::sizeHint() const
{
    // The insets, the icon and the gap of 8 are summed again in paintEvent(); change both together
    // or names are cut short.
    return { iconSize + 2 * inset + 8 + fontMetrics().horizontalAdvance(text()), iconSize + 2 * inset };
}

void AppRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(isDown() ? 0.5 : 1.0);
    m_icon.paint(&painter, QRect(inset, inset, iconSize, iconSize), Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
    // A row narrower than its icon and insets gets a text width of 0, not a negative one.
    const QRect textRect(inset + iconSize + 8, inset, std::max(0, width() - 2 * inset - iconSize - 8),
                         iconSize);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

AppsSection::AppsSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_kind(panel.widget().kind)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(7);
    m_scroll = new BoundedScroll(content, listLimit, this);
    layout->addWidget(m_scroll);

    if (m_kind == "appFolder"_L1) {
        m_choose = new QPushButton(u"Choose applications…"_s, content);
        m_column->addWidget(m_choose, 0, Qt::AlignLeft);
        // The widget is read at the click, so the operation gets its state at that time, not the
        // one from construction.
        connect(m_choose, &QPushButton::clicked, this,
                [this] { m_panel.operations().chooseFiles(m_panel.widget(), false, true); });
    }
    // Besides being a title, the heading marks the place below which evaluate() inserts the
    // running apps, and its parent is how evaluate() finds the content widget.
    m_heading = mutedLabel(m_kind == "applications"_L1 ? u"APPLICATIONS"_s : u"RUNNING APPS"_s, content);
    m_heading->setFont(Theme::font(Theme::NamedStyle::caption, Theme::TextWeight::bold));
    m_heading->setContentsMargins(0, 5, 0, 0);
    m_column->addWidget(m_heading);
    if (m_kind == "applications"_L1) {
        m_installed = new InstalledAppRows(
            m_panel.store().installedApps(), [this](const QString &path) { open(path); }, content);
        m_column->addWidget(m_installed);
    }
    m_column->addStretch(1);

    connect(&m_panel, &WidgetPanel::changed, this, &AppsSection::evaluate);
    // The panel answers this signal with changed() too; a second pass finds the same list and
    // leaves the rows alone.
    connect(&m_panel.store(), &AppStore::runningAppsChanged, this, &AppsSection::evaluate);
    // The installed list arrives after its scan; the scroll area then takes its new height.
    connect(&m_panel.store().installedApps(), &InstalledApps::appsChanged, this, &AppsSection::evaluate);
    // The signals bring only later changes, so the lists are filled once here.
    evaluate();
}

void AppsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The installed list is scanned once it is asked for; its rows stay hidden until it holds some.
    if (m_installed) {
        m_panel.store().installedApps().activate();
    }
}

// Both the chosen paths and the installed rows end here when clicked.
void AppsSection::open(const QString &path)
{
    if (Opener *opener = m_panel.store().environment().opener) {
        // Its answer is not waited for: a path that is gone opens nothing and still closes.
        opener->open(path);
    }
    Q_EMIT m_panel.closeRequested();
}

// Tries to activate the running app first, and launches its entry if there is no activator or it
// reports failure. The panel closes in every case, even when the app has quit.
void AppsSection::bring(const RunningApp &app)
{
    // The row may be older than the store's list: an app no longer listed has quit.
    const QList<RunningApp> &running = m_panel.store().runningApps();
    // Matched by process id alone, as the other details in the row's copy may have changed since.
    const auto current = std::find_if(running.cbegin(), running.cend(),
                                      [&](const RunningApp &listed) { return listed.pid == app.pid; });
    if (current != running.cend() && !current->terminated) {
        const AppStoreEnvironment &environment = m_panel.store().environment();
        const bool activated = environment.activator && environment.activator->activate(app.pid);
        if (!activated && !app.bundlePath.isEmpty() && environment.opener) {
            environment.opener->launchEntry(app.bundlePath, {});
        }
    }
    Q_EMIT m_panel.closeRequested();
}

void AppsSection::clearRows(QList<AppRow *> &rows)
{
    for (AppRow *row : std::as_const(rows)) {
        // Leaves the column at once, so that the size hint taken at the end of evaluate() no
        // longer counts the row.
        m_column->removeWidget(row);
        // Deletion waits for the event loop, because the row may still be handling the click that
        // led here.
        row->deleteLater();
    }
    rows.clear();
}

void AppsSection::evaluate()
{
    QWidget *content = m_heading->parentWidget();
    if (m_kind == "appFolder"_L1) {
        // The option holds one path to a line and empty lines are dropped: "/a\n\n/b" gives two
        // rows. A path listed twice gets two rows.
        const QStringList paths
            = m_panel.widget().options.value(WidgetOption::paths).split(u'\n', Qt::SkipEmptyParts);
        // The order counts in this comparison, so moving a path also rebuilds the rows.
        if (paths != m_shownPaths) {
            clearRows(m_chosen);
            // The rows go right below the button in the order of the paths: the button is at 0, so
            // the first path lands at 1 and the next at 2.
            int at = m_column->indexOf(m_choose) + 1;
            for (const QString &path : paths) {
                auto *row = new AppRow(NativeIconCache::shared().iconForFile(path), AppRow::nameForPath(path),
                                       content);
                connect(row, &AppRow::clicked, this, [this, path] { open(path); });
                m_column->insertWidget(at++, row);
                row->show();
                m_chosen.append(row);
            }
            m_shownPaths = paths;
        }
    }
    if (m_kind != "applications"_L1) {
        const QList<RunningApp> &apps = m_panel.store().runningApps();
        if (apps != m_shownApps) {
            clearRows(m_running);
            // Looked up anew each time, as the chosen rows above push the heading down: with two
            // of them it sits at 3 and the first running app goes to 4.
            int at = m_column->indexOf(m_heading) + 1;
            for (const RunningApp &app : apps) {
                const QString name = app.name.isEmpty() ? u"App"_s : app.name;
                auto *row = new AppRow(NativeIconCache::shared().icon(app), name, content);
                // The row keeps its own copy of the app, which bring() checks against the store's
                // current list.
                connect(row, &AppRow::clicked, this, [this, app] { bring(app); });
                m_column->insertWidget(at++, row);
                row->show();
                m_running.append(row);
            }
            // Kept for the next call, which leaves the rows in place if the list is still the
            // same.
            m_shownApps = apps;
        }
    }
    if (m_installed) {
        // No installed apps (yet) take no room and no spacing.
        m_installed->setVisible(!m_panel.store().installedApps().apps().isEmpty());
    }
    // Done on every call, since the installed list can change its height without any row being
    // rebuilt here.
    content->adjustSize();
    // As tall as the list, up to the limit; then it scrolls. The new rows are shown at once so
    // that they count.
    m_scroll->setFixedHeight(std::min(content->sizeHint().height(), listLimit));
}
