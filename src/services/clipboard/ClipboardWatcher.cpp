#include "services/clipboard/ClipboardWatcher.h"

#include "model/common/DomainError.h"
#include "platform/Pasteboard.h"
#include "services/ServicesLog.h"
#include "services/clipboard/ClipboardCapture.h"
#include "services/clipboard/ClipboardStore.h"

#include <utility>

ClipboardWatcher::ClipboardWatcher(Pasteboard *pasteboard, ClipboardStore &history, bool switchedOn,
                                   QObject *parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
    , m_history(history)
    , m_count(pasteboard ? pasteboard->changeCount() : 0)
    , m_switchedOff(!switchedOn)
{
    m_thread.setObjectName(QStringLiteral("Clipboard reading"));
    m_reading.moveToThread(&m_thread);
}

ClipboardWatcher::~ClipboardWatcher()
{
    m_stop = true;
    m_thread.quit();
    m_thread.wait();
}

void ClipboardWatcher::tick(bool switchedOn, bool shown)
{
    if (!m_pasteboard) {
        return;
    }
    if (!switchedOn) {
        m_switchedOff = true;
        return;
    }
    // When the switch comes on, what was copied while it was off is not recorded. No widget
    // shown leaves the count as it was, so what was copied meanwhile counts once one shows.
    if (std::exchange(m_switchedOff, false)) {
        m_count = m_pasteboard->changeCount();
    }
    if (!shown) {
        return;
    }
    const qint64 count = m_pasteboard->changeCount();
    if (count == m_count) {
        return;
    }
    // Taken before reading, so content that is not captured is not read again next second.
    m_count = count;
    if (m_queued.exchange(true)) {
        return;
    }
    if (!m_thread.isRunning()) {
        m_thread.start(QThread::LowPriority);
    }
    QMetaObject::invokeMethod(
        &m_reading, [this] { readOnce(); }, Qt::QueuedConnection);
}

void ClipboardWatcher::readOnce()
{
    m_queued = false;
    if (m_stop) {
        return;
    }
    const std::unique_ptr<PasteboardReader> reader = m_pasteboard->reader(m_stop);
    std::optional<ClipboardCapture> capture;
    if (reader) {
        const QList<QByteArray> targets = reader->targets();
        if (!targets.isEmpty() && !m_stop) {
            capture = ClipboardCapture::read(targets, [&reader](const QByteArray &target, qsizetype limit) {
                return reader->read(target, limit);
            });
        }
        // A copy made while this one was read (a password manager's right after a plain one)
        // may have given the formats of one copy and the bytes of the other: neither is kept,
        // and the change it made is read afresh at the next tick.
        if (capture && reader->ownerChanged()) {
            qCDebug(lcClipboard) << "The clipboard changed hands while it was read; the reading was dropped.";
            capture.reset();
        }
    }
    if (capture && !m_stop) {
        try {
            if (m_history.record(*capture)) {
                Q_EMIT kept();
            }
        } catch (const DomainError &failure) {
            Q_EMIT failed(failure.message());
        } catch (const std::exception &failure) {
            qCWarning(lcClipboard) << "A copy could not be recorded:" << failure.what();
            Q_EMIT failed(QStringLiteral("A copy couldn't be added to your clipboard history."));
        }
    }
    Q_EMIT readingEnded();
}
