#include "services/windows/ZoomMeetingService.h"

ZoomMeetingService::ZoomMeetingService(QObject *parent)
    : QObject(parent)
{
}

void ZoomMeetingService::setConnected(bool connected)
{
    m_connected = connected;
    Q_EMIT changed();
}

void ZoomMeetingService::disconnectMeeting()
{
    m_connected = false;
    m_loading = false;
    m_participants.reset();
    m_duration.reset();
    m_error.clear();
    Q_EMIT changed();
}

void ZoomMeetingService::refresh() { }
