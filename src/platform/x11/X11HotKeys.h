#pragma once

#include "platform/HotKeys.h"

#include <QList>
#include <memory>
#include <xcb/xcb.h>

class X11Connection;

// Hot keys as passive key grabs on the root window of the shared X connection. Each
// shortcut is grabbed also with Caps Lock and Num Lock on, so those do not disable it; a grab
// the server refuses because another client holds it fails the whole shortcut.
class X11HotKeys : public HotKeys
{
    Q_OBJECT

public:
    explicit X11HotKeys(X11Connection &x, QObject *parent = nullptr);
    ~X11HotKeys() override;

    bool add(int id, const Shortcut &shortcut) override;
    void clear() override;

private:
    struct Keyboard;
    struct Grab
    {
        int id;
        quint8 keycode;
        quint16 modifiers;
    };

    void keyPressed(const xcb_key_press_event_t *press);
    QList<quint16> lockVariants() const;
    bool isUsable() const;

    X11Connection &m_x;
    std::unique_ptr<Keyboard> m_keyboard;
    QList<Grab> m_grabs;
};
