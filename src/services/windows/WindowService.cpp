#include "services/windows/WindowService.h"

WindowService::WindowService(QObject *parent)
    : QObject(parent)
{
}

WindowService::~WindowService() = default;

void WindowService::setJournal(std::unique_ptr<WindowReservationJournal> journal)
{
    m_journal = std::move(journal);
}

void WindowService::restoreReservations() { }

void WindowService::stopPreviews()
{
    m_previews.clear();
    Q_EMIT changed();
}
