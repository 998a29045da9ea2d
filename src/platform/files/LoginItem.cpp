/*
 * Keeps one desktop entry in the autostart folder so that the session starts the executable at
 * login. entry() builds the text, passing the executable's path through two layers of escaping;
 * add() writes it to path(), and remove() unlinks that same file. Only the folder and the
 * executable are held, so whether the entry exists is known from the disk alone. Failed system
 * calls become IoError texts the user can act on.
 */
#include "platform/files/LoginItem.h"

#include "model/common/AtomicFile.h"

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <unistd.h>

namespace {

// One argument of an Exec line: quoted, with the characters that are special inside quotes
// escaped, and "%" doubled so it is not read as a field code.
QString quotedArgument(const QString &argument)
{
    // The path /opt/a$b%c comes out as "/opt/a\$b%%c", the outer quotes being part of the result.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        } else if (c == QLatin1Char('%')) {
            quoted += QLatin1Char('%');
        }
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// The escapes of a desktop entry's string values, applied over the quoting.
QString escapedValue(const QString &value)
{
    // One pass over the input, so a backslash added here is not escaped again: the \$ left by the
    // quoting becomes \\$.
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\')) {
            escaped += QLatin1String("\\\\");
        } else if (c == QLatin1Char('\n')) {
            escaped += QLatin1String("\\n");
        } else if (c == QLatin1Char('\t')) {
            escaped += QLatin1String("\\t");
        } else if (c == QLatin1Char('\r')) {
            escaped += QLatin1String("\\r");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

LoginItem::LoginItem(QString folder, QString executable)
    : m_folder(std::move(folder))
    , m_executable(std::move(executable))
{
}

QString LoginItem::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/autostart");
}

QString LoginItem::path() const
{
    return m_folder + QLatin1Char('/') + fileName;
}

QByteArray LoginItem::entry() const
{
    // Quoting has to come before the value escapes, since a reader undoes them in the opposite
    // order: first the string value, then the quotes of the Exec line.
    const QString text = QLatin1String("[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Name=Halvorn\n"
                                       "Exec=")
        + escapedValue(quotedArgument(m_executable)) + QLatin1String("\nTerminal=false\n");
    return text.toUtf8();
}

void LoginItem::add() const
{
    // Only PosixError is translated here; any other exception reaches the caller unchanged.
    try {
        AtomicFile::makeFolders(m_folder);
        AtomicFile::write(path(), entry());
    } catch (const PosixError &failure) {
        switch (failure.code()) {
        case ENOTDIR:
        case EEXIST:
            throw IoError(QLatin1String("the autostart folder ") + m_folder
                          + QLatin1String(" cannot be made, because a file stands in its way; move that file "
                                          "and try again"));
        case EISDIR:
            throw IoError(path() + QLatin1String(" is a folder; remove it and try again"));
        case EACCES:
        case EPERM:
        case EROFS:
            throw IoError(QLatin1String("you may not write to ") + m_folder
                          + QLatin1String("; check its permissions"));
        case ENOSPC:
        case EDQUOT:
            throw IoError(QLatin1String("the disk is full; make room and try again"));
        default:
            throw IoError(m_folder + QLatin1String(" could not be written to; try again"));
        }
    }
}

void LoginItem::remove() const
{
    // errno is looked at only after a failed unlink. ENOENT also covers a missing autostart
    // folder, so removing twice, or before any add(), succeeds.
    if (::unlink(QFile::encodeName(path()).constData()) == 0 || errno == ENOENT) {
        return;
    }
    // Still the errno of the unlink, as no other call has run since.
    switch (errno) {
    case EISDIR:
        throw IoError(path() + QLatin1String(" is a folder, not a startup entry; remove it and try again"));
    case EACCES:
    case EPERM:
    case EROFS:
        throw IoError(QLatin1String("you may not change ") + m_folder
                      + QLatin1String("; check its permissions"));
    default:
        throw IoError(path() + QLatin1String(" could not be deleted; delete it and try again"));
    }
}
