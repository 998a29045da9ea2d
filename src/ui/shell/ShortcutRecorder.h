#pragma once

#include "model/shell/Shortcut.h"

#include <QPushButton>

// A button that records a global shortcut: click it, press the shortcut, and it shows it in the
// symbol notation. For the profile keys it records only the modifier prefix used with the
// digits. Escape cancels; a key without Command, Control or Option is refused.
class ShortcutRecorder : public QPushButton
{
    Q_OBJECT

public:
    explicit ShortcutRecorder(bool modifiersOnly = false, QWidget *parent = nullptr);

    const Shortcut &shortcut() const { return m_shortcut; }
    // Shows a stored shortcut; recording, if it runs, goes on.
    void setShortcut(const Shortcut &shortcut);
    bool isRecording() const { return m_recording; }
    bool isModifiersOnly() const { return m_modifiersOnly; }

Q_SIGNALS:
    void recorded(const Shortcut &shortcut);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void start();

    Shortcut m_shortcut;
    bool m_modifiersOnly;
    bool m_recording = false;
    QString m_originalTitle;
};
