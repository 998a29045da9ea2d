#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The process's locale variables as a desktop's Formats setting leaves them, for one scope:
// "LANG=en_US.UTF-8 LC_TIME=de_DE.UTF-8" sets those two and unsets every other (LC_ALL
// included, which the tests' environment sets). The earlier values come back at its end.
class LocaleVariables
{
public:
    explicit LocaleVariables(const QString &assignments)
    {
        for (const char *name : { "LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_TIME", "LC_NUMERIC",
                                  "LC_MONETARY", "LC_MESSAGES", "LC_COLLATE", "LC_MEASUREMENT" }) {
            m_before.append(
                { name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt });
            qunsetenv(name);
        }
        for (const QString &assignment : assignments.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype equals = assignment.indexOf(u'=');
            qputenv(assignment.left(equals).toLatin1().constData(), assignment.mid(equals + 1).toLatin1());
        }
    }
    ~LocaleVariables()
    {
        for (const auto &[name, value] : std::as_const(m_before)) {
            if (value) {
                qputenv(name, *value);
            } else {
                qunsetenv(name);
            }
        }
    }
    LocaleVariables(const LocaleVariables &) = delete;
    LocaleVariables &operator=(const LocaleVariables &) = delete;

private:
    QList<std::pair<const char *, std::optional<QByteArray>>> m_before;
};
