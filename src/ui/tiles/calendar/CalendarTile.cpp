/*
 * Shows calendar events on a tile, either as a meeting centre with a join action or as one of
 * CalendarMini's faces. The constructor reads the events, and the join link or the number of open
 * to-dos, from the store once; painting, texts, presses and tool tips then build a short-lived
 * face from those values and pass the call on.
 */
#include "ui/tiles/calendar/CalendarTile.h"

#include "model/time/DateFormatterCache.h"
#include "model/time/MeetingLink.h"
#include "services/windows/ZoomMeetingService.h"
#include "store/AppStore.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/tiles/calendar/CalendarMini.h"
#include "ui/tiles/calendar/MeetingCenterTile.h"
#include "ui/tiles/clock/FaceText.h"


using namespace Qt::StringLiterals;

namespace {

// Used for drawing and for input alike, so that a press is judged against the same content that
// was painted. Without a link `join` stays an empty function.
MeetingCenterTile meetingCentre(const QList<CalendarEvent> &events, const std::optional<QUrl> &link,
                                ZoomMeetingService *meeting, AppStore *store)
{
    if (events.isEmpty()) {
        return MeetingCenterTile(u"No upcoming meeting"_s, u"Calendar & Zoom"_s, {}, meeting);
    }
    const CalendarEvent &event = events.first();
    std::function<void()> join;
    if (link) {
        // The address is copied because the action may outlive `link`; the store is held by
        // pointer and must outlive the action.
        join = [store, url = *link] { WebBrowser::open(*store, url); };
    }
    return MeetingCenterTile(
        event.title.isEmpty() ? u"No upcoming meeting"_s : event.title,
        FaceText::format(event.startDate, DateFormatterCache::shared().shortTimePattern()), std::move(join),
        meeting);
}

} // namespace

CalendarTile::CalendarTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_kind(context.widget.kind)
    , m_date(context.date)
    , m_events(context.store->visibleEvents(context.widget))
{
    // The store and the meeting service are set only for the meeting centre, which returns before
    // the to-dos are counted.
    if (isMeetingCentre()) {
        m_store = context.store;
        m_meeting = &context.store->zoom();
        // The controls follow what Zoom shows.
        connect(m_meeting, &ZoomMeetingService::changed, this, &TileView::changed);
        if (!m_events.isEmpty()) {
            const std::optional<QUrl> link = context.store->meetingURL(m_events.first());
            // A meeting address that is not joinable counts as no link.
            m_joinLink = link ? MeetingLink::joinable(*link) : std::nullopt;
        }
        return;
    }
    for (const TodoItem &todo : context.store->config().todos) {
        // Completed to-dos add nothing: three with one done add 2.
        m_tasks += todo.completed ? 0 : 1;
    }
}

bool CalendarTile::isMeetingCentre() const
{
    return CalendarFaces::face(m_kind) == CalendarFace::meetingCentre;
}

QStringList CalendarTile::texts() const
{
    if (isMeetingCentre()) {
        const MeetingCenterTile centre = meetingCentre(m_events, m_joinLink, m_meeting, m_store);
        return { centre.title(), centre.time() };
    }
    return CalendarMini(m_kind, m_date, m_events, m_tasks).texts();
}

void CalendarTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    if (isMeetingCentre()) {
        meetingCentre(m_events, m_joinLink, m_meeting, m_store).paint(painter, frame, scheme);
        return;
    }
    CalendarMini(m_kind, m_date, m_events, m_tasks).paint(painter, frame, scheme);
}

bool CalendarTile::press(const QPointF &point, const QRectF &frame)
{
    // Other faces leave the press unhandled.
    return isMeetingCentre() && meetingCentre(m_events, m_joinLink, m_meeting, m_store).press(point, frame);
}

QString CalendarTile::toolTip(const QPointF &point, const QRectF &frame) const
{
    return isMeetingCentre() ? meetingCentre(m_events, m_joinLink, m_meeting, m_store).toolTip(point, frame) : QString();
}
