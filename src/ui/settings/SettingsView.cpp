/*
 * Builds a sidebar beside a scrolling pane and keeps one section widget in the pane, replaced when
 * the selection changes. A choice in the sidebar and a caller's setSection() take the same path:
 * selection, title and description are set, then showDetails() swaps the old section for one from
 * makeSection(). A store change refreshes the section in place instead, at once while the view is
 * visible, otherwise through m_stale at the next showing. Showing and hiding also put the wheel
 * filter on the application and take it off.
 */
#include "ui/settings/SettingsView.h"

#include "model/common/DisplayText.h"
#include "model/diagnostics/ProbeCounters.h"
#include "model/settings/SettingsMetrics.h"
#include "model/settings/SettingsSections.h"
#include "platform/WindowManagerSupport.h"
#include "services/handover/DesktopDock.h"
#include "services/handover/DockHandOver.h"
#include "store/AppStore.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/AboutSection.h"
#include "ui/settings/AppearanceSection.h"
#include "ui/settings/DockSection.h"
#include "ui/settings/GeneralSection.h"
#include "ui/settings/LayoutSection.h"
#include "ui/settings/OutsetItem.h"
#include "ui/settings/PaneWheelFilter.h"
#include "ui/settings/PrivacySection.h"
#include "ui/settings/ProfilesSection.h"
#include "ui/settings/ScreensSection.h"
#include "ui/settings/SettingsAlert.h"
#include "ui/settings/SettingsSidebar.h"
#include "ui/settings/ShortcutsSection.h"
#include "ui/theme/DividerLine.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SettingsMetrics;

namespace {

// The selected section's content.
SettingsSection *makeSection(AppStore &store, const QString &title, SettingsView &view, DockHandOver *handOver)
{
    // Titles are compared exactly, case included, so one that is misspelt here or renamed in the
    // sidebar's list falls through to About without an error.
    if (title == u"Dock"_s) {
        auto *dock = new DockSection(store);
        QObject::connect(dock, &DockSection::addWidgetsRequested, &view, &SettingsView::addWidgetsRequested);
        QObject::connect(dock, &DockSection::editRequested, &view, &SettingsView::editWidgetRequested);
        return dock;
    }
    if (title == u"Profiles"_s) {
        return new ProfilesSection(store);
    }
    if (title == u"Appearance"_s) {
        return new AppearanceSection(store);
    }
    if (title == u"Shortcuts"_s) {
        return new ShortcutsSection(store);
    }
    if (title == u"Privacy"_s) {
        return new PrivacySection(store);
    }
    if (title == u"General"_s) {
        return new GeneralSection(store);
    }
    if (title == u"Layout"_s) {
        return new LayoutSection(store, WindowManagerSupport::reportsFullScreenAndMoves(),
                                 DesktopDock::session() != DesktopDock::Kind::none, handOver);
    }
    if (title == u"Screens"_s) {
        return new ScreensSection(store);
    }
    // "About", and whatever a caller names that the sidebar does not list.
    return new AboutSection(store);
}

} // namespace

SettingsView::SettingsView(AppStore &store, const QString &section, DockHandOver *handOver, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_handOver(handOver)
    , m_sidebar(new SettingsSidebar(appVersion(), this))
    , m_pane(new QScrollArea(this))
    , m_title(textLabel(QString(), Theme::TextSize::largeTitle, Theme::TextWeight::bold,
                        Theme::TextFace::rounded, this))
    , m_description(textLabel(QString(), Theme::TextSize::body, Theme::TextWeight::regular,
                              Theme::TextFace::standard, this))
    , m_alert(new SettingsAlert(store, *this))
    , m_wheel(new PaneWheelFilter(*m_pane))
{
    setMinimumWidth(contentWidth);

    // A title from a caller may be of any length: it wraps, and is cut where it cannot.
    m_title->setWordWrap(true);
    // Ignored keeps the label's own width out of the layout: one long word without a break would
    // otherwise widen the content past the pane, which has no horizontal scroll bar.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_description->setWordWrap(true);
    m_description->setForegroundRole(QPalette::PlaceholderText);

    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(panePadding, panePadding, panePadding, panePadding);
    stack->setSpacing(paneSpacing);
    stack->addWidget(m_title);
    stack->addWidget(m_description);
    // The stretch holds the content at the top. showDetails() counts on it being the last item of
    // the stack.
    stack->addStretch();
    m_pane->setWidget(content);
    m_pane->setWidgetResizable(true);
    m_pane->setFrameShape(QFrame::NoFrame);
    m_pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Until the view is on screen the pane has not measured its content against its own size, and
    // an offscreen render never lets it: the scroll bar comes with the first showing.
    m_pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window's background shows through the pane.
    m_pane->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the widget's background filling on.
    content->setAutoFillBackground(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    // The layout only leaves the gap; paintEvent() draws the line in it at x = sidebarWidth, so
    // the sidebar has to be exactly that wide.
    layout->addSpacing(dividerWidth);
    layout->addWidget(m_pane, 1);

    connect(m_sidebar, &SettingsSidebar::sectionChosen, this, &SettingsView::setSection);
    connect(m_sidebar, &SettingsSidebar::addWidgetsRequested, this, &SettingsView::addWidgetsRequested);
    connect(&m_store, &AppStore::configChanged, this, [this] {
        // While hidden a change only leaves a mark, so five changes in a row cost one refresh at
        // the next showing.
        if (isVisible()) {
            refreshDetails();
        } else {
            m_stale = true;
        }
    });
    // Comes last because it uses the sidebar, both labels and the layout inside the pane.
    setSection(section);
}

const QStringList &SettingsView::sections()
{
    static const QStringList titles = [] {
        QStringList result;
        for (const SettingsSectionInfo &section : SettingsSections::all()) {
            result.append(section.title);
        }
        return result;
    }();
    return titles;
}

QString SettingsView::appVersion(const BuildInfo &build)
{
    const QVariant version = build.value(BuildInfoKey::shortVersion);
    // Tests the stored type and not whether it converts: a number would pass through toString() as
    // text, yet gives "Development" here. A missing key gives an invalid variant and ends the same
    // way.
    return version.typeId() == QMetaType::QString ? version.toString() : u"Development"_s;
}

void SettingsView::setSection(const QString &section)
{
    // Choosing the shown section again keeps its widget and scroll position. The test of m_details
    // lets the constructor's call through even for an empty title, which equals the initial
    // m_selection.
    if (m_details && section == m_selection) {
        return;
    }
    m_selection = section;
    m_sidebar->setSelection(section);
    // Only the shown title is clipped; m_selection keeps the text as given, and section() returns
    // it whole.
    m_title->setText(DisplayText::clipped(section));
    m_description->setText(sectionDescription());
    showDetails();
}

QString SettingsView::sectionDescription() const
{
    return SettingsSections::shown(m_selection).description;
}

void SettingsView::showDetails()
{
    auto *stack = static_cast<QVBoxLayout *>(m_pane->widget()->layout());
    if (m_details) {
        stack->removeWidget(m_details);
        m_details->hide();
        // Deleted later by the event loop, so that a signal still being sent from inside the old
        // section ends on a living object. Until then it is out of the stack and hidden, so it
        // does not show beside the new one.
        m_details->deleteLater();
    }
    m_details = makeSection(m_store, m_selection, *this, m_handOver);
    if (auto *general = qobject_cast<GeneralSection *>(m_details)) {
        connect(general, &GeneralSection::replaySetupRequested, this, &SettingsView::replaySetupRequested);
    }
    // Before the closing stretch, with room for what it draws beyond its edges.
    OutsetItem::insert(*stack, stack->count() - 1, m_details, m_details->outset());
    // The pane outlives its sections, so without this a new one would open at the scroll position
    // of the last.
    m_pane->verticalScrollBar()->setValue(0);
    // The section was just made, so a change missed while hidden needs no refresh of its own any
    // more.
    m_stale = false;
    ProbeCounters::bump(Probe::settingsBody);
}

void SettingsView::refreshDetails()
{
    m_stale = false;
    m_details->refresh();
    ProbeCounters::bump(Probe::settingsBody);
}

void SettingsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme scheme = Theme::scheme(palette());
    painter.fillRect(rect(), ThemeColor::settingsBackground().resolve(scheme));
    painter.fillRect(QRect(sidebarWidth, 0, dividerWidth, height()),
                     DividerLine::color().resolve(scheme));
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_pane->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // On the application the filter sees the events of every window, so hideEvent() takes it off
    // again. A repeated show event does no harm: Qt moves a filter that is already installed
    // instead of adding it twice.
    qApp->installEventFilter(m_wheel);
    if (m_stale) {
        refreshDetails();
    }
    m_alert->update();
}

void SettingsView::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(m_wheel);
    QWidget::hideEvent(event);
}
