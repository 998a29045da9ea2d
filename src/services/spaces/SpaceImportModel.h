#pragma once

#include <QObject>
#include <QString>
#include <optional>

// What the Spaces window shows of a Space file that was opened: its name, or why it cannot be
// used.
class SpaceImportModel : public QObject
{
    Q_OBJECT

public:
    // Files beyond this size are not read.
    static constexpr qint64 maximumBytes = 20 * 1024 * 1024;

    using QObject::QObject;

    // Reads and checks the file; publishes its preview or an error.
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
};
