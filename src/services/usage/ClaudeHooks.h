#pragma once

#include <QByteArray>
#include <QString>

// Halvorn's hook groups in Claude Code's settings file: added for every event of
// ClaudeActivity::states(), or removed again, leaving everything else in the file as it was.
namespace ClaudeActivity {

// The shell command of the hooks: both paths single-quoted, each "'" inside written "'\''".
QString hookCommand(const QString &executable, const QString &folder);

// The settings file's JSON text with Halvorn's group last under each event (any earlier copy of it
// removed), or with Halvorn's entries removed and events left empty dropped; everything else keeps
// its value, whole numbers of any size included, and every object's members come out sorted by
// name. Throws DomainError naming the line and column where text stops being JSON (empty text
// too), with the provider check's sentence for a top level that is no object or carries a
// non-empty "errors" array of objects, and for hooks of a shape it cannot safely change.
QByteArray merging(const QByteArray &settings, const QString &executable, const QString &folder, bool remove);

// Changes the settings file at `settings`: refuses a link, writes nothing when nothing changes,
// creates a missing file without replacing one made meanwhile, refuses a file changed while it
// was being prepared, and keeps the old bytes in a new backup beside it before replacing them.
// The rewritten file and the backup keep the file's permissions. Every failure is a DomainError
// sentence; the file system's are told by what the user can do about them.
void install(const QString &settings, const QString &executable, const QString &folder, bool remove);

} // namespace ClaudeActivity
