#pragma once

#include "model/faces/CalendarFace.h"
#include "platform/CalendarBackend.h"
#include "ui/tiles/host/TileView.h"
#include "ui/tiles/host/WidgetContext.h"

#include <QUrl>
#include <optional>

class AppStore;
class ZoomMeetingService;

// The tile of the calendar widgets: the events the store chose for the widget in the face of its
// kind, or for "calendarMeetingDetail" the meeting centre, whose "Join" opens the meeting.
class CalendarTile : public TileView
{
    Q_OBJECT

public:
    explicit CalendarTile(const WidgetContext &context, QObject *parent = nullptr);

    const QList<CalendarEvent> &events() const { return m_events; }
    // The open to-dos the today overview counts.
    qsizetype tasks() const { return m_tasks; }
    // What "Join" opens; nothing when the meeting centre offers no "Join".
    const std::optional<QUrl> &joinLink() const { return m_joinLink; }
    QStringList texts() const;

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const override;
    bool press(const QPointF &point, const QRectF &frame) override;
    QString toolTip(const QPointF &point, const QRectF &frame) const override;

private:
    bool isMeetingCentre() const;

    QString m_kind;
    QDateTime m_date;
    QList<CalendarEvent> m_events;
    qsizetype m_tasks = 0;
    std::optional<QUrl> m_joinLink;
    // The Zoom meeting the meeting centre's controls press; null for other kinds.
    ZoomMeetingService *m_meeting = nullptr;
    // Where a join the desktop cannot open is told; null for other kinds.
    AppStore *m_store = nullptr;
};
