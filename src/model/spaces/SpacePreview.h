#pragma once

#include "model/spaces/Space.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A Space file as the import check left it: nothing of it is stored or applied yet.
struct SpacePreview
{
    // The Space with its texts cleaned and only the widgets that were kept, each cleaned.
    Space space;
    // Desktop-entry ids the widgets name that this computer lacks; each once, sorted.
    QStringList missingApplications;
    // The pictures kept: their id in the Space to their re-encoded PNG bytes.
    QMap<QString, QByteArray> images;
    // What was left out, in words for the user: the pictures first, then the widgets.
    QStringList dropped;

    bool operator==(const SpacePreview &) const = default;
};
