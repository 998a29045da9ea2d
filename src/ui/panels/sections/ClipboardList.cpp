/*
 * Shows remembered copies as cards and turns clicks, keys, menu choices and screen reader actions
 * into calls on the clipboard model or the opener. ClipboardEntries holds the rows and gives their
 * titles, while ClipboardRow draws them and asks back here for pictures. thumbnail() answers at
 * once from a cache, which a background read fills before it repaints the list. A reset of the
 * entries prunes that cache and the delegate's layouts. The context menu and the accessible
 * actions both come from menuActions(), so they offer the same choices.
 */
#include "ui/panels/sections/ClipboardList.h"

#include "model/common/DisplayText.h"
#include "platform/Opener.h"
#include "services/clipboard/ClipboardPanelModel.h"
#include "services/clipboard/ClipboardStore.h"
#include "ui/panels/sections/ClipboardRow.h"
#include "ui/panels/sections/PanelWork.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <cmath>

using namespace Qt::StringLiterals;

QVariant ClipboardEntries::data(const QModelIndex &index, int role) const
{
    const ClipboardEntry *entry = valueAt(index);
    if (entry && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)) {
        // A display length of the title is more than any reader needs of a copy.
        ClipboardEntry start = *entry;
        start.value = entry->value.left(2 * DisplayText::maximumLength);
        return DisplayText::clipped(ClipboardRow::title(start));
    }
    return {};
}

ClipboardList::ClipboardList(ClipboardPanelModel &model, ClipboardStore &store, Opener *opener,
                             std::function<QDateTime()> now, int limit, int gap, QWidget *parent)
    : RowList(limit, gap, parent)
    , m_model(model)
    , m_store(store)
    , m_opener(opener)
    , m_now(std::move(now))
    , m_entries(new ClipboardEntries(this))
    , m_rows(new ClipboardRow(*this))
{
    // A title of one line makes a lower card than one of two.
    setUniformItemSizes(false);
    setItemDelegate(m_rows);
    setModel(m_entries);
    setAccessibleName(u"Clipboard history"_s);
    connect(m_entries, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_rows->forget();
        // The pictures of the entries still listed stay.
        QHash<QString, Picture> kept;
        // A kept picture moves with its watcher, so a read under way still delivers; a dropped one
        // takes its watcher along, and its result never arrives here.
        for (const ClipboardEntry &entry : m_entries->values()) {
            if (const auto found = m_pictures.find(entry.imageFile); found != m_pictures.end()) {
                kept.insert(entry.imageFile, std::move(found.value()));
            }
        }
        m_pictures = std::move(kept);
    });
}

ClipboardList::~ClipboardList() = default;

// The reference points into the hash, so it holds only until the hash next changes; use it before
// asking for another picture.
const QImage &ClipboardList::thumbnail(const ClipboardEntry &entry)
{
    const auto found = m_pictures.find(entry.imageFile);
    if (found != m_pictures.end()) {
        return found->image;
    }
    // The slot is made before the path is known, so a missing path or a failed read leaves a null
    // image that later paints get instead of starting another read.
    Picture &picture = m_pictures[entry.imageFile];
    // Read off the main thread and only as large as the preview; the symbol shows until then.
    if (const std::optional<QString> path = m_store.imageURL(entry)) {
        picture.reading = std::make_shared<QFutureWatcher<QImage>>();
        QFutureWatcher<QImage> *reading = picture.reading.get();
        const QString file = entry.imageFile;
        // Connected before setFuture(), so a quick read cannot finish unheard. The watcher's
        // address tells whether the slot still belongs to this read: one made anew for the same
        // file has another.
        connect(reading, &QFutureWatcherBase::finished, this, [this, file, reading] {
            const auto done = m_pictures.find(file);
            if (done == m_pictures.end() || done->reading.get() != reading) {
                return;
            }
            done->image = reading->result();
            viewport()->update();
        });
        // In device pixels, rounded up so the picture is not too small: a side of 30 at a ratio of
        // 1.25 would give 37.5, hence 38.
        const int side = int(std::ceil(ClipboardRow::previewSide * devicePixelRatioF()));
        reading->setFuture(
            PanelWork::run([path = *path, side] { return ClipboardRow::thumbnailOf(path, side); }));
    }
    return picture.image;
}

QList<QAction *> ClipboardList::menuActions(int row, QObject *parent)
{
    QList<QAction *> actions;
    if (row < 0 || row >= rowCount()) {
        return actions;
    }
    // A copy, held by the actions: the history may change while the menu is open, and the choice
    // must still act on the entry it was opened for.
    const ClipboardEntry chosen = entry(row);
    const auto add = [&](const QString &text, auto slot) {
        auto *action = new QAction(text, parent);
        connect(action, &QAction::triggered, this, slot);
        actions.append(action);
    };
    add(u"Copy"_s, [this, chosen] { m_model.use(chosen); });
    add(chosen.favourite ? u"Remove from Favourites"_s : u"Add to Favourites"_s,
        [this, chosen] { m_model.toggleFavourite(chosen); });
    if (chosen.kind == ClipboardEntry::Kind::file) {
        add(u"Show in Folder"_s, [this, chosen] {
            if (m_opener) {
                m_opener->reveal(chosen.value);
            }
        });
    }
    actions.append(nullptr);
    add(u"Remove"_s, [this, chosen] { m_model.remove(chosen); });
    return actions;
}

QString ClipboardList::rowName(int row) const
{
    return row >= 0 && row < rowCount() ? m_entries->index(row).data().toString() : QString();
}

QString ClipboardList::rowDescription(int row) const
{
    return row >= 0 && row < rowCount() && entry(row).favourite ? u"Favourite"_s : QString();
}

QAccessible::Role ClipboardList::rowRole() const
{
    return QAccessible::Button;
}

QStringList ClipboardList::rowActions(int row) const
{
    QStringList names { QAccessibleActionInterface::pressAction() };
    QObject owner;
    for (const QAction *action : const_cast<ClipboardList *>(this)->menuActions(row, &owner)) {
        if (action) {
            names.append(action->text());
        }
    }
    return names;
}

void ClipboardList::doRowAction(int row, const QString &action)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    if (action == QAccessibleActionInterface::pressAction()) {
        m_model.use(entry(row));
        return;
    }
    // Built afresh and matched by text, so the name must fit the entry's present state: "Add to
    // Favourites" asked of an entry marked since then matches nothing and does nothing.
    QObject owner;
    for (QAction *item : menuActions(row, &owner)) {
        if (item && item->text() == action) {
            item->trigger();
            return;
        }
    }
}

int ClipboardList::partAt(int, const QPoint &) const
{
    return card;
}

void ClipboardList::partClicked(int row, int)
{
    m_model.use(entry(row));
}

bool ClipboardList::dragPart(int row, int)
{
    auto *drag = new QDrag(this);
    drag->setMimeData(ClipboardRow::dragContents(entry(row), m_store).release());
    const QRect frame = rowRect(row);
    drag->setPixmap(viewport()->grab(frame));
    // The pointer's place within the card, so the picture stays under it: a pointer at (50, 120)
    // over a card at (10, 100) gives (40, 20).
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - frame.topLeft());
    drag->exec(Qt::CopyAction);
    return true;
}

Qt::CursorShape ClipboardList::cursorOver(int, int) const
{
    return Qt::PointingHandCursor;
}

void ClipboardList::keyPressEvent(QKeyEvent *event)
{
    const int row = currentIndex().row();
    if (row >= 0 && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space)) {
        m_model.use(entry(row));
        return;
    }
    RowList::keyPressEvent(event);
}

void ClipboardList::contextMenuEvent(QContextMenuEvent *event)
{
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const int row = fromKeyboard ? currentIndex().row() : rowAt(viewport()->mapFrom(this, event->pos()));
    if (row < 0) {
        return;
    }
    // The menu is also the parent of the actions; exec() blocks, so they live until the choice has
    // run.
    QMenu menu(this);
    for (QAction *action : menuActions(row, &menu)) {
        if (action) {
            menu.addAction(action);
        } else {
            menu.addSeparator();
        }
    }
    // The menu key points at no row, so the menu opens at the middle of the current one.
    const QPoint at = fromKeyboard ? viewport()->mapToGlobal(rowRect(row).center()) : event->globalPos();
    menu.exec(at);
}
