#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// The process's local time zone for one scope, as a user in that zone has it: TZ set and the C
// library told. The zone before comes back at its end, an unset TZ unset again.
class LocalZone
{
public:
    explicit LocalZone(const QByteArray &zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had) {
            qputenv("TZ", m_saved);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool m_had;
    QByteArray m_saved;
};
