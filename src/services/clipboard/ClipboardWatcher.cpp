#include "services/clipboard/ClipboardWatcher.h"

#include "services/clipboard/ClipboardCapture.h"
#include "services/clipboard/ClipboardStore.h"
#include "platform/Pasteboard.h"

ClipboardWatcher::ClipboardWatcher(Pasteboard *pasteboard, ClipboardStore &history, bool capturing)
    : m_pasteboard(pasteboard)
    , m_history(history)
    , m_count(pasteboard ? pasteboard->changeCount() : 0)
    , m_capturing(capturing)
{
}

void ClipboardWatcher::tick(bool capturing)
{
    if (!m_pasteboard) {
        return;
    }
    // When capture is switched on, what was copied while it was off is not recorded.
    if (capturing && !m_capturing) {
        m_count = m_pasteboard->changeCount();
    }
    m_capturing = capturing;
    if (!capturing) {
        return;
    }
    const qint64 count = m_pasteboard->changeCount();
    if (count == m_count) {
        return;
    }
    // Taken before reading, so content that is not captured is not read again next second.
    m_count = count;
    if (const std::optional<ClipboardCapture> capture = ClipboardCapture::read(m_pasteboard->contents())) {
        m_history.record(*capture);
    }
}
