#pragma once

#include "services/windows/WindowReservationJournal.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

// Lists, previews and handles other applications' windows, and puts back windows the dock moved
// aside. Main thread only.
class WindowService : public QObject
{
    Q_OBJECT

public:
    // Reads nothing; no journal attached.
    explicit WindowService(QObject *parent = nullptr);
    ~WindowService() override;

    // Preview pictures by window id.
    const QHash<QString, QImage> &previews() const { return m_previews; }
    // The status or failure sentence to show; empty when there is none.
    const QString &message() const { return m_message; }

    // The reservation journal, or null before the store attaches one.
    WindowReservationJournal *journal() const { return m_journal.get(); }
    void setJournal(std::unique_ptr<WindowReservationJournal> journal);

    // Puts back the windows the journal records as moved. Windows cannot be moved yet, so this
    // does nothing and the journal keeps its records for a later attempt.
    void restoreReservations();
    // Drops every preview picture and publishes the empty map.
    void stopPreviews();

Q_SIGNALS:
    void changed();

private:
    QHash<QString, QImage> m_previews;
    QString m_message;
    std::unique_ptr<WindowReservationJournal> m_journal;
};
