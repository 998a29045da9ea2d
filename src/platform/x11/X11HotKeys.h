#pragma once

#include "platform/HotKeys.h"

#include <QList>
#include <memory>

class QSocketNotifier;

// Hot keys as passive key grabs on the root window, on a connection of their own. Each
// shortcut is grabbed also with Caps Lock and Num Lock on, so those do not disable it; a grab
// the server refuses because another client holds it fails the whole shortcut.
class X11HotKeys : public HotKeys
{
    Q_OBJECT

public:
    // An empty display name means $DISPLAY.
    explicit X11HotKeys(const QString &display = {}, QObject *parent = nullptr);
    ~X11HotKeys() override;

    bool add(int id, const Shortcut &shortcut) override;
    void clear() override;

private:
    struct Connection;
    struct Grab
    {
        int id;
        quint8 keycode;
        quint16 modifiers;
    };

    void readEvents();
    QList<quint16> lockVariants() const;

    std::unique_ptr<Connection> m_x;
    QSocketNotifier *m_notifier = nullptr;
    QList<Grab> m_grabs;
};
