#pragma once

#include <QObject>
#include <QString>
#include <optional>

// What the Spaces window shows of a Space file that was opened: its name, or why it cannot be
// used. Main thread only; the file is read and checked on a worker thread.
class SpaceImportModel : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Forgets what was shown and starts reading and checking the file; its preview or an error
    // is published once the read is done. A later read replaces one still running.
    void read(const QString &path);

    const std::optional<QString> &name() const { return m_name; }
    const QString &file() const { return m_file; }
    const QString &error() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    QString m_file;
    std::optional<QString> m_name;
    QString m_error;
    // Only the newest read publishes.
    quint64 m_generation = 0;
};
