#pragma once

#include "model/configuration/DockWidget.h"

#include <QMap>
#include <QString>

// The rule for a widget that arrives from elsewhere (a drop or paste from another program, a
// Space): it keeps nothing that reaches into this computer or that the editor would not save.
// The user sets these in the editor.
namespace ReceivedWidget {

// Where a widget comes from. Text from outside may have been written by anyone; a card of the
// program's own library carries a widget the library made.
enum class Origin
{
    outside,
    library,
};

// The options without a Codex executable, a history folder, the Claude hook's files, a
// workflow's steps, an app folder's paths, a local reader's connection mode, an endpoint or
// dashboard that is not HTTPS with a host and without credentials, and, unless the library made
// it (its launchers carry their app or folder), a path.
QMap<QString, QString> options(QMap<QString, QString> options, Origin origin);

DockWidget received(DockWidget widget, Origin origin);

} // namespace ReceivedWidget
