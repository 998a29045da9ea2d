#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <xcb/xcb.h>

// Reads the CLIPBOARD selection (or another, PRIMARY for what is selected anywhere) on an X
// connection of its own, from a hidden window of its own:
// each answer must come within two seconds (incremental transfers included), and no format is
// read past its limit. Gives up at once when the stop flag turns true.
class X11PasteboardReader : public PasteboardReader
{
public:
    // How long the owner has for one answer.
    static constexpr int answerMilliseconds = 2000;

    // A reader of the selection on the display (the environment's when empty); none when it
    // cannot connect.
    static std::unique_ptr<X11PasteboardReader> connect(const QByteArray &display, const std::atomic_bool &stop,
                                                        const QByteArray &selection = "CLIPBOARD");
    ~X11PasteboardReader() override;

    X11PasteboardReader(const X11PasteboardReader &) = delete;
    X11PasteboardReader &operator=(const X11PasteboardReader &) = delete;

    QList<QByteArray> targets() override;
    PasteboardData read(const QByteArray &target, qsizetype limit) override;
    bool ownerChanged() override;

private:
    X11PasteboardReader(xcb_connection_t *connection, const std::atomic_bool &stop, const QByteArray &selection);

    // The converted bytes of a target and their type, or none.
    PasteboardData convert(xcb_atom_t target, qsizetype limit, xcb_atom_t *type);
    // The rest of an incremental transfer. One given up is still finished for its owner, which
    // waits for every piece to be taken (ICCCM) and serves nobody else meanwhile.
    PasteboardData receiveIncrementally(qsizetype limit);
    // The size of the owner's next piece once it has come; none at the deadline, on an error or,
    // when heeded, on stop.
    std::optional<qint64> nextPiece(QDeadlineTimer deadline, bool heedStop);
    // Takes and drops, unread, the piece waiting (its size given) and every one after it to the
    // empty last one. Each piece has the usual time to come; once the stop flag turns true, all
    // that is left has a short time together.
    void dropIncrementally(std::optional<qint64> waiting);
    // A fresh window to receive into, after a transfer was given up.
    void renewWindow();
    // The next event of the given type for our window, or null at the deadline or, when heeded,
    // on stop.
    xcb_generic_event_t *waitFor(uint8_t responseType, QDeadlineTimer deadline, bool heedStop);
    xcb_atom_t intern(const QByteArray &name, bool onlyIfExists = false);
    // The window that owns the clipboard now; a round trip to the server.
    xcb_window_t currentOwner();
    // Notes a notice that the clipboard changed hands.
    void noteOwnerChange(const xcb_generic_event_t *event);

    xcb_connection_t *m_connection;
    const std::atomic_bool &m_stop;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_incremental = XCB_NONE;
    // The response type of XFixes' notice that the clipboard changed hands; 0 without XFixes,
    // when only a change of the owning window is seen.
    uint8_t m_ownerNotice = 0;
    xcb_window_t m_owner = XCB_NONE;
    bool m_ownerChanged = false;
};
