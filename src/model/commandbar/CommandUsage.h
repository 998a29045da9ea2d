#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// What the command bar remembers of its use: how often and how lately each item was chosen, by
// the item's id. Lifts what the user picks often and lately in the ranking.
struct CommandUsage
{
    // Pruning starts when a use leaves more records than this, and keeps prunedSize of them, so
    // that it does not run again at the next new id.
    static constexpr qsizetype largestSize = 500;
    static constexpr qsizetype prunedSize = 375;

    struct Record
    {
        // How many times the item was used.
        qint64 count = 0;
        // The latest use, in seconds since 2001-01-01 00:00:00 UTC, as command-usage.json keeps
        // it; always finite.
        double last = 0;

        bool operator==(const Record &) const = default;
    };

    QHash<QString, Record> records;

    bool operator==(const CommandUsage &) const = default;

    // Counts one use of the item at the moment; prunes when that leaves too many records.
    void record(const QString &id, const QDateTime &at);

    // How much the record lifts its item at `now` (seconds as in Record::last): 0 without a
    // use, otherwise up to 2.0 for three uses or more, halving every seven days since the last.
    static double boost(const Record *record, double now);
    static double boost(const Record *record, const QDateTime &now) { return boost(record, seconds(now)); }

    // The moment in the seconds of Record::last.
    static double seconds(const QDateTime &moment);

private:
    // Keeps the prunedSize records with the highest boosts at `now`.
    void prune(double now);
};
