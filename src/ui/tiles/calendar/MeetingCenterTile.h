#pragma once

#include "platform/ColorSchemePreference.h"

#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

// The meeting centre: the next meeting's title and start time, the microphone and video
// controls of the Zoom meeting, and "Join" when there is a meeting to open. Zoom's toolbar
// cannot be pressed from here yet, so its two controls show disabled.
class MeetingCenterTile
{
public:
    MeetingCenterTile(QString title, QString time, std::function<void()> join);

    const QString &title() const { return m_title; }
    const QString &time() const { return m_time; }
    bool canJoin() const { return bool(m_join); }

    // Where "Join" is drawn in the frame; empty without a meeting to join.
    QRectF joinButton(const QRectF &frame) const;
    // A press at the point: on "Join" it joins. Returns whether a control took the press.
    bool press(const QPointF &point, const QRectF &frame) const;

    void paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const;

private:
    struct Layout;
    Layout layout(const QRectF &frame, ColorScheme scheme) const;

    QString m_title;
    QString m_time;
    std::function<void()> m_join;
};
