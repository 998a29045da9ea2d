#pragma once

#include <QJsonArray>
#include <QString>
#include <optional>

// The journal of windows the dock moved aside, kept in a file so they can be put back after a
// crash. Creation reads the file; a file that cannot be used is left untouched and reported.
// Main thread only.
class WindowReservationJournal
{
public:
    // Largest journal file read, in bytes.
    static constexpr qint64 maximumFileSize = 1'000'000;
    // Most records a journal file may hold.
    static constexpr int maximumRecords = 500;

    // Reads the file when it exists; never fails.
    explicit WindowReservationJournal(QString file);

    const QString &file() const { return m_file; }
    // The records in file order; empty after a failed read. Kept as the file's JSON objects
    // until the window layer that interprets them exists.
    const QJsonArray &records() const { return m_records; }
    // Why the file could not be used; while set, the journal refuses every change.
    const std::optional<QString> &error() const { return m_error; }

private:
    void load();

    QString m_file;
    QJsonArray m_records;
    std::optional<QString> m_error;
};
