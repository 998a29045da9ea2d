#pragma once

#include "platform/Pasteboard.h"

#include <QList>
#include <QMimeData>
#include <QMutex>
#include <QPair>
#include <functional>
#include <memory>
#include <utility>

// A pasteboard held in memory, for tests: it offers the formats of the last copy, in order, to
// readers on any thread. A reader reads what is on offer at each question, as one on a desktop
// clipboard does, so a copy made between two questions is seen half.
class MemoryPasteboard : public Pasteboard
{
public:
    using Offer = QList<QPair<QByteArray, QByteArray>>;

    // Run once on the reading thread right after a reader has been told the formats: a copy
    // made there lands between the formats and their bytes.
    std::function<void()> afterTargets;

    qint64 changeCount() const override
    {
        const QMutexLocker lock(&m_mutex);
        return m_changeCount;
    }

    std::unique_ptr<PasteboardReader> reader(const std::atomic_bool &) const override
    {
        return std::make_unique<Reader>(const_cast<MemoryPasteboard &>(*this));
    }

    void write(QMimeData *contents) override { copy(std::unique_ptr<QMimeData>(contents)); }

    void setText(const QString &text) override { copyText(text); }

    void copyText(const QString &text) { copy(Offer { { "UTF8_STRING", text.toUtf8() } }); }

    // The plain text on offer now, empty when there is none.
    QString text() const
    {
        const QByteArray utf8 = data("UTF8_STRING");
        return QString::fromUtf8(utf8.isEmpty() ? data("text/plain") : utf8);
    }

    // A copy with any formats, such as a password manager's hints.
    void copy(std::unique_ptr<QMimeData> contents)
    {
        Offer offer;
        for (const QString &format : contents->formats()) {
            offer.append({ format.toUtf8(), contents->data(format) });
        }
        copy(offer);
    }

    void copy(const Offer &offer)
    {
        const QMutexLocker lock(&m_mutex);
        m_offer = offer;
        ++m_changeCount;
    }

    // The bytes of a format on offer now, empty when there is none.
    QByteArray data(const QByteArray &target) const
    {
        const QMutexLocker lock(&m_mutex);
        for (const auto &[name, bytes] : m_offer) {
            if (name == target) {
                return bytes;
            }
        }
        return {};
    }

    QList<QByteArray> targets() const
    {
        const QMutexLocker lock(&m_mutex);
        QList<QByteArray> names;
        for (const auto &format : m_offer) {
            names.append(format.first);
        }
        return names;
    }

private:
    class Reader : public PasteboardReader
    {
    public:
        explicit Reader(MemoryPasteboard &pasteboard)
            : m_pasteboard(pasteboard)
            , m_count(pasteboard.changeCount())
        {
        }
        QList<QByteArray> targets() override
        {
            const QList<QByteArray> names = m_pasteboard.targets();
            if (const std::function<void()> hook = std::exchange(m_pasteboard.afterTargets, nullptr)) {
                hook();
            }
            return names;
        }
        PasteboardData read(const QByteArray &target, qsizetype limit) override
        {
            const QMutexLocker lock(&m_pasteboard.m_mutex);
            for (const auto &[name, bytes] : m_pasteboard.m_offer) {
                if (name == target) {
                    return bytes.size() > limit ? PasteboardData::overLimit() : PasteboardData(bytes);
                }
            }
            return {};
        }
        bool ownerChanged() override { return m_pasteboard.changeCount() != m_count; }

    private:
        MemoryPasteboard &m_pasteboard;
        const qint64 m_count;
    };

    mutable QMutex m_mutex;
    qint64 m_changeCount = 0;
    Offer m_offer;
};
