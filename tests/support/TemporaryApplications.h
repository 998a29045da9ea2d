#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// For as long as it lives, the session's application folders are two temporary ones alone:
// "home" (XDG_DATA_HOME) and "system" (XDG_DATA_DIRS).
class TemporaryApplications
{
public:
    TemporaryApplications()
        : m_home(qgetenv("XDG_DATA_HOME"))
        , m_dirs(qgetenv("XDG_DATA_DIRS"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.filePath(QStringLiteral("home"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_data.filePath(QStringLiteral("system"))));
    }

    ~TemporaryApplications()
    {
        qputenv("XDG_DATA_HOME", m_home);
        qputenv("XDG_DATA_DIRS", m_dirs);
    }

    TemporaryApplications(const TemporaryApplications &) = delete;
    TemporaryApplications &operator=(const TemporaryApplications &) = delete;

    // The desktop entry file of `where`, a folder ("home" or "system") and an entry's id:
    // "system/org.x.App" is system/applications/org.x.App.desktop.
    QString entryPath(const QString &where) const
    {
        return m_data.filePath(where.section(u'/', 0, 0) + QStringLiteral("/applications/")
                               + where.section(u'/', 1) + QStringLiteral(".desktop"));
    }

private:
    QTemporaryDir m_data;
    QByteArray m_home;
    QByteArray m_dirs;
};
