#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <optional>

class QMimeData;
class QString;

// One look at what the clipboard's owner offers, on a connection of its own, so an owner that
// never answers holds up only the thread that asked. Used from one thread at a time.
class PasteboardReader
{
public:
    virtual ~PasteboardReader() = default;

    // The names of the formats offered; empty when nobody owns the clipboard or the owner does
    // not answer in time.
    virtual QList<QByteArray> targets() = 0;
    // The bytes of one format; none when the owner refuses, does not answer in time, or would
    // send more than `limit` bytes, which are then not read.
    virtual std::optional<QByteArray> read(const QByteArray &target, qsizetype limit) = 0;
};

// The general pasteboard: a count that changes with every copy, what it holds and a way to
// replace it.
class Pasteboard
{
public:
    virtual ~Pasteboard() = default;

    virtual qint64 changeCount() const = 0;
    // A reader for a worker thread, which gives up as soon as `stop` turns true; none where
    // there is no clipboard to read.
    virtual std::unique_ptr<PasteboardReader> reader(const std::atomic_bool &stop) const = 0;
    // Replaces what the clipboard holds; takes the contents.
    virtual void write(QMimeData *contents) = 0;
    // Replaces the contents with the text alone, as plain text.
    virtual void setText(const QString &text) = 0;
};
