#pragma once

#include "model/windows/ZoomToolbar.h"
#include "platform/ColorSchemePreference.h"

#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
class ZoomMeetingService;

// The meeting centre: the next meeting's title and start time, the microphone and video
// controls of the Zoom meeting, and "Join" when there is a meeting to open. A control presses
// Zoom's own toolbar through the meeting service; it is faded while Zoom shows no such control
// or a reading runs.
class MeetingCenterTile
{
public:
    // The two controls, in order.
    static QList<ZoomAction> controls() { return { ZoomAction::microphone, ZoomAction::video }; }

    MeetingCenterTile(QString title, QString time, std::function<void()> join, ZoomMeetingService *meeting = nullptr);

    const QString &title() const { return m_title; }
    const QString &time() const { return m_time; }
    bool canJoin() const { return bool(m_join); }
    // Whether the control can be pressed now.
    bool isEnabled(ZoomAction action) const;

    // Where "Join" is drawn in the frame; empty without a meeting to join.
    QRectF joinButton(const QRectF &frame) const;
    // Where a control's symbol is drawn in the frame.
    QRectF controlButton(ZoomAction action, const QRectF &frame) const;
    // A press at the point: on "Join" it joins, on an enabled control it presses Zoom's.
    // Returns whether a control took the press.
    bool press(const QPointF &point, const QRectF &frame) const;
    // The label Zoom shows for the control at the point, or its name when Zoom shows none.
    QString toolTip(const QPointF &point, const QRectF &frame) const;

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    struct Layout;
    Layout layout(const QRectF &frame, ColorScheme scheme) const;
    std::optional<QString> label(ZoomAction action) const;

    QString m_title;
    QString m_time;
    std::function<void()> m_join;
    ZoomMeetingService *m_meeting;
};
