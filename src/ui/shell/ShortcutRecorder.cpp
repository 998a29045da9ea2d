#include "ui/shell/ShortcutRecorder.h"

#include "model/shell/KeyTable.h"

#include <QKeyEvent>

namespace {

// Keys that only change the others.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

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
    const quint32 modifiers = KeyTable::modifiers(event->modifiers());
    const std::optional<quint32> code = KeyTable::code(Qt::Key(event->key()));
    if (!code) {
        // A modifier on its own begins a shortcut: keep waiting. A key no hot key can hold is
        // refused, as any key is, while Ctrl, Alt and Super are up; with one held it is passed over.
        const quint32 primary
            = ShortcutModifier::command | ShortcutModifier::control | ShortcutModifier::option;
        if (!isModifierKey(event->key()) && (modifiers & primary) == 0) {
            setText(ShortcutText::refused());
        }
        return;
    }
    const ShortcutPress press = ShortcutPress::of(*code, modifiers);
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
