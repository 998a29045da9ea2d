#pragma once

#include "services/clipboard/ClipboardEntry.h"
#include "ui/panels/sections/RowList.h"
#include "ui/panels/sections/ValueListModel.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <functional>
#include <memory>

class ClipboardPanelModel;
class ClipboardRow;
class ClipboardStore;
class Opener;
class QAction;

// The remembered copies the clipboard panel lists, newest first.
class ClipboardEntries : public ValueListModel<ClipboardEntry>
{
    Q_OBJECT

public:
    using ValueListModel::ValueListModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The clipboard panel's rows, as many as the chosen group holds, drawn as cards (ClipboardRow);
// only the rows in view are laid out and drawn, and only their pictures decoded. A click puts the
// entry back on the clipboard, a drag carries it elsewhere, and the context menu copies, marks,
// shows a file in its folder or removes; Return and Space use the current row, the menu key opens
// its menu. To a screen reader each row is a button named by its title, with the menu's items as
// its actions. Main thread only.
class ClipboardList : public RowList
{
    Q_OBJECT

public:
    // The one part of a row: the whole card answers the pointer.
    static constexpr int card = 1;

    // `now` gives the instant the times are written relative to.
    ClipboardList(ClipboardPanelModel &model, ClipboardStore &store, Opener *opener,
                  std::function<QDateTime()> now, int limit, int gap, QWidget *parent = nullptr);
    ~ClipboardList() override;

    ClipboardEntries &entries() const { return *m_entries; }
    const ClipboardEntry &entry(int row) const { return m_entries->values().at(row); }
    QDateTime now() const { return m_now(); }
    // The entry's picture, decoded off the main thread the first time its row is drawn; null
    // until then, and when it cannot be shown.
    const QImage &thumbnail(const ClipboardEntry &entry);

    // The context menu's items for a row, in order (a null entry for the divider).
    QList<QAction *> menuActions(int row, QObject *parent);

    QString rowName(int row) const override;
    QString rowDescription(int row) const override;
    QAccessible::Role rowRole() const override;
    QStringList rowActions(int row) const override;
    void doRowAction(int row, const QString &action) override;

protected:
    int partAt(int row, const QPoint &point) const override;
    void partClicked(int row, int part) override;
    bool dragPart(int row, int part) override;
    Qt::CursorShape cursorOver(int row, int part) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Picture
    {
        QImage image;
        std::shared_ptr<QFutureWatcher<QImage>> reading;
    };

    ClipboardPanelModel &m_model;
    ClipboardStore &m_store;
    Opener *m_opener;
    std::function<QDateTime()> m_now;
    ClipboardEntries *m_entries;
    ClipboardRow *m_rows;
    // By the picture's file.
    QHash<QString, Picture> m_pictures;
};
