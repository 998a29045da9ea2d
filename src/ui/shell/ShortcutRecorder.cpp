#include "ui/shell/ShortcutRecorder.h"

#include "model/shell/KeyTable.h"

#include <QKeyEvent>

ShortcutRecorder::ShortcutRecorder(bool modifiersOnly, QWidget *parent)
    : QPushButton(parent)
    , m_modifiersOnly(modifiersOnly)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Record keyboard shortcut"));
    setText(ShortcutText::title(m_shortcut, m_modifiersOnly));
    connect(this, &QPushButton::clicked, this, &ShortcutRecorder::start);
}

void ShortcutRecorder::setShortcut(const Shortcut &shortcut)
{
    m_shortcut = shortcut;
    setText(ShortcutText::title(m_shortcut, m_modifiersOnly));
}

void ShortcutRecorder::start()
{
    m_originalTitle = text();
    m_recording = true;
    setText(ShortcutText::waiting());
    setFocus(Qt::OtherFocusReason);
}

bool ShortcutRecorder::event(QEvent *event)
{
    // While recording, keys that menus or windows use as shortcuts are recorded instead.
    if (m_recording && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QPushButton::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent *event)
{
    if (!m_recording) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    const std::optional<quint32> code = KeyTable::code(Qt::Key(event->key()));
    if (!code) {
        // A modifier on its own, or a key no hot key can use: keep waiting.
        return;
    }
    const ShortcutPress press = ShortcutPress::of(*code, KeyTable::modifiers(event->modifiers()));
    switch (press.outcome) {
    case ShortcutPress::Outcome::cancel:
        m_recording = false;
        setText(m_originalTitle);
        return;
    case ShortcutPress::Outcome::refuse:
        setText(ShortcutText::refused());
        return;
    case ShortcutPress::Outcome::record:
        m_recording = false;
        m_shortcut = *press.shortcut;
        setText(ShortcutText::title(m_shortcut, m_modifiersOnly));
        Q_EMIT recorded(m_shortcut);
        return;
    }
}
