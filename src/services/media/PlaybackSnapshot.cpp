#include "services/media/PlaybackSnapshot.h"

PlaybackSnapshot PlaybackSnapshot::idle(const QDateTime &now)
{
    PlaybackSnapshot snapshot;
    snapshot.title = QStringLiteral("Nothing playing");
    snapshot.timestamp = now;
    return snapshot;
}
