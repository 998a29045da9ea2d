#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class AppStore;
class CalendarBackend;
class EmptyCredentialStore;

// What the library's cards draw against: a store of their own, started in diagnostic mode (it
// reads its configuration but never saves, starts no heartbeat and reads nothing of the
// machine), filled with fixed sample state at a frozen instant, with one sample widget per
// catalog kind and a sample reading for every connected and weather kind. Its pictures and
// clipboard history are those of the default data folder, read and never written; nothing of
// the user's own store is changed. Built once per library window; main thread only.
class LibraryPreviews
{
public:
    // 2026-09-10 16:09:00 UTC: the frozen clock and the date of the sample state.
    static constexpr qint64 instant = 1'789'056'540;

    LibraryPreviews();
    ~LibraryPreviews();
    LibraryPreviews(const LibraryPreviews &) = delete;
    LibraryPreviews &operator=(const LibraryPreviews &) = delete;

    AppStore &store() const { return *m_store; }
    // The sample widget of every catalog kind, by kind.
    const QHash<QString, DockWidget> &widgets() const { return m_widgets; }

    // A widget with options of its own is drawn as it is; an option-less one as the sample of
    // its kind (the one that has a sample reading), or as it is when its kind has none.
    DockWidget widget(const DockWidget &widget) const;

    // The sample reading of a connected kind; `now` dates only the quota windows' resets.
    static RemoteValue value(const QString &kind, const QDateTime &now);
    // The reading every weather widget and the today clock show.
    static RemoteValue weatherSample();
    // The nineteen figures behind the sample charts.
    static QList<double> sampleSeries();
    // The 245 days of the sample contribution grid.
    static QList<double> contributionSeries();

    // Where the diagnostic stores keep their configuration: "Halvorn-diagnostic" in the user's
    // runtime folder, when that folder is a private one of this user; empty otherwise (then the
    // defaults apply). Asking creates nothing.
    static QString configurationFolder();

private:
    std::unique_ptr<EmptyCredentialStore> m_credentials;
    std::unique_ptr<CalendarBackend> m_calendar;
    std::unique_ptr<AppStore> m_store;
    QHash<QString, DockWidget> m_widgets;
};
