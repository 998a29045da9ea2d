#pragma once

#include "model/configuration/DockWidget.h"
#include "services/connection/RemoteValue.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

class Cancellation;

// One counted AI response of a local history.
struct LocalTokenRecord
{
    QString id;
    QDateTime time;
    double tokens = 0;

    bool operator==(const LocalTokenRecord &) const = default;
};

// This month's and today's part of a set of records: from the start of the month (and of the
// day) that holds `now` in `zone`, up to and including `now`.
struct LocalTokenTotals
{
    double month = 0;
    double today = 0;
    int responses = 0;

    static LocalTokenTotals of(const QList<LocalTokenRecord> &records, const QDateTime &now,
                               const QTimeZone &zone);
};

// The Gemini tokens that the user's own tools recorded on this computer: the Gemini CLI's
// session recordings, or an OpenCode or Hermes database.
namespace GeminiHistory {

// Limits of one folder reading, checked before each file is read.
inline constexpr int mostFiles = 2'000;
inline constexpr qint64 mostBytes = 32'000'000;
inline constexpr qint64 largestFile = 8'000'000;
// Folder levels below the chosen folder; a deeper tree is over the limit too. The Gemini CLI
// keeps its recordings three levels down.
inline constexpr int deepestFolder = 32;

// The responses of one recording, sorted by id: a single JSON document, or JSON lines.
QList<LocalTokenRecord> decode(const QByteArray &bytes, bool jsonLines);

// This month's and today's tokens from the recordings under `folder`, walked without following
// links. Never a partial total: a limit, an unreadable entry or a file that changes while it is
// read fails the whole reading.
RemoteValue read(const QString &folder, const QDateTime &now, const QTimeZone &zone,
                 const Cancellation *cancellation = nullptr);

// The widget's value from the source its options name ("historySource", "historyDirectory").
RemoteValue fetch(const DockWidget &widget, const Cancellation *cancellation = nullptr);

} // namespace GeminiHistory
