#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <optional>

class QMimeData;
class QString;

// The bytes of one offered format, or none: when the owner refuses or does not answer in time,
// or, marked too large, when it would send more than the limit, which is then not read.
struct PasteboardData
{
    PasteboardData() = default;
    PasteboardData(std::optional<QByteArray> read)
        : bytes(std::move(read))
    {
    }
    static PasteboardData overLimit()
    {
        PasteboardData data;
        data.tooLarge = true;
        return data;
    }

    std::optional<QByteArray> bytes;
    bool tooLarge = false;
};

// One look at what the clipboard's owner offers, on a connection of its own, so an owner that
// never answers holds up only the thread that asked. Used from one thread at a time.
class PasteboardReader
{
public:
    virtual ~PasteboardReader() = default;

    // The names of the formats offered; empty when nobody owns the clipboard or the owner does
    // not answer in time.
    virtual QList<QByteArray> targets() = 0;
    // The bytes of one format, never more than `limit`.
    virtual PasteboardData read(const QByteArray &target, qsizetype limit) = 0;
    // Whether the clipboard changed hands since this reader was made, so that what it read may
    // come from two owners: the formats of one and the bytes of the next.
    virtual bool ownerChanged() = 0;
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
    // The same for the primary selection, what is selected anywhere (pasted with a middle
    // click); none where there is no such selection.
    virtual std::unique_ptr<PasteboardReader> selectionReader(const std::atomic_bool &stop) const
    {
        Q_UNUSED(stop)
        return nullptr;
    }
    // Replaces what the clipboard holds; takes the contents.
    virtual void write(QMimeData *contents) = 0;
    // Replaces the contents with the text alone, as plain text.
    virtual void setText(const QString &text) = 0;
};
