#include "ui/panels/sections/CalendarSection.h"

#include "model/common/DisplayText.h"
#include "model/time/MeetingLink.h"
#include "platform/Opener.h"
#include "platform/files/DesktopEntry.h"
#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/windows/ZoomMeetingPanel.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The desktop's calendar application: the first application entry in the Calendar category.
// For each entry the first folder holding its id decides, as for any desktop entry: one the
// user deleted there (Hidden) hides the same id further down.
std::optional<QString> calendarEntry()
{
    // Only what this desktop would list counts as installed: an entry whose program is gone, or
    // that is meant for another desktop, would not start here.
    const QStringList desktops = DesktopEntry::currentDesktops();
    QSet<QString> seen;
    for (const QString &folder : DesktopEntry::applicationFolders()) {
        for (const DesktopEntry::Listed &listed : DesktopEntry::list(folder)) {
            if (seen.contains(listed.id)) {
                continue;
            }
            seen.insert(listed.id);
            const std::optional<DesktopEntry> entry = DesktopEntry::read(listed.path);
            if (entry && entry->isApplication() && !entry->isHidden() && !entry->isNoDisplay()
                && entry->isShownOn(desktops)
                && entry->value(u"Categories"_s).split(u';').contains(u"Calendar"_s)) {
                return listed.path;
            }
        }
    }
    return std::nullopt;
}

QWidget *eventRow(AppStore &store, const CalendarEvent &event, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    lines->addWidget(textLabel(event.title.isEmpty() ? u"Untitled event"_s : event.title,
                               Theme::NamedStyle::headline, row));
    const QString when = event.isAllDay ? u"All day"_s : SectionKit::abbreviatedDateTime(event.startDate);
    QLabel *date = mutedLabel(when, row);
    date->setFont(Theme::font(Theme::NamedStyle::caption));
    lines->addWidget(date);
    if (!event.location.isEmpty()) {
        QLabel *place = textLabel(QString(), Theme::NamedStyle::caption, row);
        // One line: what does not fit ends in an ellipsis.
        const QFontMetrics metrics(place->font());
        const QString flat = DisplayText::clipped(event.location).replace(u'\n', u' ');
        place->setText(metrics.elidedText(flat, Qt::ElideRight, 330));
        place->setToolTip(flat);
        lines->addWidget(place);
    }
    if (const std::optional<CalendarSection::Link> link = CalendarSection::link(event)) {
        auto *button = new QPushButton(link->label, row);
        button->setFlat(true);
        button->setForegroundRole(QPalette::Link);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        const QUrl url = link->url;
        QObject::connect(button, &QPushButton::clicked, row, [&store, url] { WebBrowser::open(store, url); });
        lines->addWidget(button, 0, Qt::AlignLeft);
    }
    lines->addWidget(new Divider(row));
    return row;
}

} // namespace

CalendarSection::CalendarSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    if (m_panel.widget().kind == "calendarMeetingDetail"_L1) {
        layout->addWidget(new ZoomMeetingPanel(m_panel.store().zoom(), this));
        layout->addWidget(new Divider(this));
    }

    m_parts = SectionKit::gatedList(*this, *layout, u"Enable Calendar"_s, u"No upcoming events"_s, listLimit);
    auto *open = new QPushButton(u"Open Calendar"_s, m_parts.listed);
    m_parts.list->addWidget(open, 0, Qt::AlignLeft);

    connect(m_parts.enable, &QPushButton::clicked, this, [this] { m_panel.operations().enableCalendar(); });
    connect(open, &QPushButton::clicked, this, &CalendarSection::openCalendar);
    connect(&m_panel, &WidgetPanel::changed, this, &CalendarSection::evaluate);
    evaluate();
}

std::optional<CalendarSection::Link> CalendarSection::link(const CalendarEvent &event)
{
    if (const std::optional<QUrl> meeting = AppStore::meetingURL(event)) {
        // Event texts come from other people: only the https page of a meeting host is opened.
        if (const std::optional<QUrl> joinable = MeetingLink::joinable(*meeting)) {
            return Link { u"Join Meeting"_s, *joinable };
        }
    }
    if (event.url) {
        // The scheme exactly as written: QUrl reports it in lower case.
        const QString text = event.url->toString();
        if ((text.startsWith("https:"_L1) || text.startsWith("http:"_L1)) && !event.url->host().isEmpty()) {
            return Link { u"Open event link"_s, *event.url };
        }
    }
    return std::nullopt;
}

bool CalendarSection::showsGate() const
{
    return !m_parts.gate->isHidden();
}

void CalendarSection::evaluate()
{
    AppStore &store = m_panel.store();
    const bool access = store.hasCalendarAccess(CalendarBackend::Kind::events);
    m_parts.showAccess(access);
    // Where the calendar service's client cannot run, asking again changes nothing until Halvorn
    // starts again: the sentence says what to do instead.
    const CalendarBackend *backend = store.calendarFeed().backend();
    m_parts.enable->setVisible(
        !backend || backend->access(CalendarBackend::Kind::events) != CalendarBackend::Access::notInstalled);
    if (!access) {
        m_parts.message->setText(store.calendarMessage());
        m_shown.clear();
        return;
    }
    m_parts.empty->setVisible(store.events().isEmpty());
    const QList<CalendarEvent> shown = store.visibleEvents(m_panel.widget()).mid(0, listed);
    if (shown == m_shown && m_parts.rows->count() == shown.size()) {
        return;
    }
    m_shown = shown;
    SectionKit::clearRows(*m_parts.rows);
    for (const CalendarEvent &event : std::as_const(m_shown)) {
        m_parts.rows->addWidget(eventRow(m_panel.store(), event, m_parts.rowsHolder));
    }
    m_parts.rowsReplaced();
}

void CalendarSection::openCalendar()
{
    AppStore &store = m_panel.store();
    Opener *opener = store.environment().opener;
    if (!opener) {
        return;
    }
    // Said, since the click would otherwise seem lost.
    const std::optional<QString> entry = calendarEntry();
    if (!entry) {
        store.setError(
            u"No calendar app is installed. Install one, such as GNOME Calendar or KOrganizer, then "
            "try again."_s);
    } else if (!opener->launchEntry(*entry, {})) {
        store.setError(u"The calendar app could not be opened."_s);
    }
}
