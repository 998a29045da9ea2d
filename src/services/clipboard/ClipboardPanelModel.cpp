/*
 * Keeps a copy of the history for the panel and replaces it whenever the store reports a change.
 * shown() and available() filter that copy, so they need nothing from the store. Favouriting,
 * removing and clearing run through change(), which turns an exception into the message or reloads
 * on success, while use() sends an entry the other way, to the pasteboard.
 */
#include "services/clipboard/ClipboardPanelModel.h"

#include "model/common/BoundedFile.h"
#include "model/common/DomainError.h"
#include "platform/Pasteboard.h"
#include "services/ServicesLog.h"
#include "services/clipboard/ClipboardStore.h"

#include <QMimeData>
#include <QUrl>

namespace {

QString sentenceOf(const std::exception &failure)
{
    // A domain error carries its own sentence for the user. Any other exception goes to the log,
    // and the panel shows a general sentence.
    if (const auto *domain = dynamic_cast<const DomainError *>(&failure)) {
        return domain->message();
    }
    qCWarning(lcClipboard) << "A clipboard history change failed:" << failure.what();
    return QStringLiteral("Your clipboard history couldn't be changed.");
}

} // namespace

ClipboardPanelModel::ClipboardPanelModel(ClipboardStore &store, Pasteboard *pasteboard, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_pasteboard(pasteboard)
{
    // The store may change on the clipboard's reading thread: the reload then runs here.
    connect(&m_store, &ClipboardStore::changed, this, &ClipboardPanelModel::reload);
    reload();
}

void ClipboardPanelModel::setGroup(ClipboardGroup group)
{
    if (m_group != group) {
        m_group = group;
        Q_EMIT changed();
    }
}

QList<ClipboardEntry> ClipboardPanelModel::shown() const
{
    return ClipboardGroups::filter(m_group, m_entries, recentCount);
}

QList<ClipboardGroup> ClipboardPanelModel::available() const
{
    QList<ClipboardGroup> groups;
    for (const ClipboardGroup group : ClipboardGroups::all()) {
        if (!ClipboardGroups::filter(group, m_entries, recentCount).isEmpty()) {
            groups.append(group);
        }
    }
    return groups;
}

void ClipboardPanelModel::reload()
{
    // The main thread never waits for the disk: the store says when it has read the history.
    if (!m_store.isLoaded()) {
        m_store.loadInBackground();
        m_entries.clear();
        m_message.reset();
        Q_EMIT changed();
        return;
    }
    try {
        m_store.load();
        m_entries = m_store.items();
        m_message.reset();
    } catch (const std::exception &failure) {
        // An exception skips the assignments above, so the old entries are cleared here and are
        // not shown beside the error.
        m_entries.clear();
        m_message = sentenceOf(failure);
    }
    Q_EMIT changed();
}

void ClipboardPanelModel::use(const ClipboardEntry &entry)
{
    if (!m_pasteboard) {
        return;
    }
    auto contents = std::make_unique<QMimeData>();
    switch (entry.kind) {
    case ClipboardEntry::Kind::file: {
        const QByteArray url = QUrl::fromLocalFile(entry.value).toEncoded();
        // The same file is offered in two formats, as programs differ in which one they read.
        // Lines of a URI list end in CR LF, while the second format starts with the action and has
        // no line end after the address. Encoding turns a space in the path into %20.
        contents->setData(QStringLiteral("text/uri-list"), url + "\r\n");
        contents->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url);
        break;
    }
    case ClipboardEntry::Kind::image: {
        const std::optional<QString> path = m_store.imageURL(entry);
        const QByteArray png
            = path ? BoundedFile::read(*path, ClipboardStore::maximumImageBytes).bytes : QByteArray();
        // No stored path and a file that gives no bytes both end up here. Returning before the
        // write leaves the clipboard as it was.
        if (png.isEmpty()) {
            m_message = QStringLiteral("That picture is missing from your clipboard history.");
            Q_EMIT changed();
            return;
        }
        contents->setData(QStringLiteral("image/png"), png);
        break;
    }
    case ClipboardEntry::Kind::text:
    case ClipboardEntry::Kind::link:
    case ClipboardEntry::Kind::color:
        contents->setText(entry.value);
        break;
    }
    // release() gives up ownership, so the contents are not deleted when this function ends.
    m_pasteboard->write(contents.release());
}

template<typename Change>
void ClipboardPanelModel::change(Change change)
{
    try {
        change();
    } catch (const std::exception &failure) {
        // Returns without reload(), because a successful one would reset the message at once. The
        // entries stay as they were.
        m_message = sentenceOf(failure);
        Q_EMIT changed();
        return;
    }
    reload();
}

void ClipboardPanelModel::toggleFavourite(const ClipboardEntry &entry)
{
    change([&] { m_store.toggleFavourite(entry.id); });
}

void ClipboardPanelModel::remove(const ClipboardEntry &entry)
{
    change([&] { m_store.remove(entry.id); });
}

void ClipboardPanelModel::clear()
{
    change([this] { m_store.clear(); });
}
