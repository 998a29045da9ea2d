#pragma once

#include "services/clipboard/ClipboardEntry.h"
#include "services/clipboard/ClipboardGroup.h"

#include <QList>
#include <QObject>
#include <optional>

class ClipboardStore;
class Pasteboard;

// What the clipboard panel shows and does: its copy of the history, the group in view and one
// line of feedback, and the four actions on an entry or the history. It changes the history
// only through the store and follows the store's changes. Main thread only.
class ClipboardPanelModel : public QObject
{
    Q_OBJECT

public:
    // How many of the newest entries the recent group shows.
    static constexpr qint64 recentCount = 20;

    // Shows the history at once when the store has read it, else once the store has read it off
    // the main thread. Without a pasteboard `use` changes nothing.
    ClipboardPanelModel(ClipboardStore &store, Pasteboard *pasteboard, QObject *parent = nullptr);

    ClipboardGroup group() const { return m_group; }
    void setGroup(ClipboardGroup group);
    // The history as last loaded, newest first; empty until it has been read and when it
    // cannot be read.
    const QList<ClipboardEntry> &entries() const { return m_entries; }
    // The latest failure, for the user; none after a successful reload.
    const std::optional<QString> &message() const { return m_message; }
    // The entries the chosen group shows.
    QList<ClipboardEntry> shown() const;

    // The groups that have at least one entry, in listing order.
    QList<ClipboardGroup> available() const;

    void reload();
    // Puts the entry back on the clipboard: a text as plain text, a file as its file URL (as file
    // managers copy one), a picture as its stored PNG. A picture whose file is gone leaves the
    // clipboard as it was and says so.
    void use(const ClipboardEntry &entry);
    void toggleFavourite(const ClipboardEntry &entry);
    void remove(const ClipboardEntry &entry);
    void clear();

Q_SIGNALS:
    // Entries, group or message changed.
    void changed();

private:
    // Runs a change of the store: a failure becomes the message, success reloads.
    template<typename Change>
    void change(Change change);

    ClipboardStore &m_store;
    Pasteboard *m_pasteboard;
    ClipboardGroup m_group = ClipboardGroup::recent;
    QList<ClipboardEntry> m_entries;
    std::optional<QString> m_message;
};
