// A file for the clazy step's test: with FAULT, a string builder is kept past the temporaries it
// refers to, which the step must report; without it the file is clean.
#include <QString>

QString pressedNote(const QString &name)
{
#ifdef FAULT
    const auto note = QStringLiteral("app icon pressed: ") + (name.isEmpty() ? QStringLiteral("?") : name);
#else
    const QString note = QStringLiteral("app icon pressed: ") + (name.isEmpty() ? QStringLiteral("?") : name);
#endif
    return note;
}
