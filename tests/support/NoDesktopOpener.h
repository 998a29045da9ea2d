// A desktop with nothing to open an address with, while this lives: no program on PATH (so no
// xdg-open) and no browser named in the environment.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

class NoDesktopOpener
{
public:
    NoDesktopOpener()
        : m_path(qgetenv("PATH"))
        , m_browser(qgetenv("BROWSER"))
        , m_defaultBrowser(qgetenv("DEFAULT_BROWSER"))
    {
        qputenv("PATH", QFile::encodeName(m_nothing.path()));
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }
    NoDesktopOpener(const NoDesktopOpener &) = delete;
    NoDesktopOpener &operator=(const NoDesktopOpener &) = delete;
    ~NoDesktopOpener()
    {
        qputenv("PATH", m_path);
        restore("BROWSER", m_browser);
        restore("DEFAULT_BROWSER", m_defaultBrowser);
    }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    QTemporaryDir m_nothing;
    QByteArray m_path;
    QByteArray m_browser;
    QByteArray m_defaultBrowser;
};
