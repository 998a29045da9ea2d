#pragma once

#include "ui/panels/sections/RowList.h"
#include "ui/panels/sections/ValueListModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUrl>

class FileThumbnail;

// The files listed, one row each: the file's name to show and its URL.
class FileListModel : public ValueListModel<QUrl>
{
    Q_OBJECT

public:
    enum Role
    {
        urlRole = Qt::UserRole + 1,
    };

    using ValueListModel::ValueListModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The files section's rows, as many as the listing holds, drawn as its buttons look: the file's
// thumbnail and name (a click opens the file, a drag carries it elsewhere), the button that shows
// it in the file manager and, on the shelf, the one that removes the reference. Only the rows in
// view are drawn, and only they ask for thumbnails. Return opens the current row's file, Delete
// takes it off the shelf. To a screen reader each row is an item named by the file, with those
// actions.
class FileList : public RowList
{
    Q_OBJECT

public:
    enum Part
    {
        open = 1,
        reveal,
        remove,
    };

    static constexpr int thumbnailSide = 32;
    static constexpr int rowInset = 4;
    static constexpr int rowGap = 6;
    // Thumbnails kept: about thrice the rows a list shows.
    static constexpr int thumbnailsKept = 32;

    static const QString revealAction;
    static const QString removeAction;

    // Rows of the shelf are `removable`.
    FileList(bool removable, int limit, QWidget *parent = nullptr);
    ~FileList() override;

    FileListModel &files() const { return *m_files; }
    bool isRemovable() const { return m_removable; }
    // Where a part of a row is drawn, in the viewport's coordinates; empty for a part the row has
    // not.
    QRect partRect(int row, Part part) const;
    // The preview of a row's file, asked for when the row is first drawn.
    FileThumbnail &thumbnail(int row);
    // The previews made, whose rows are or were lately in view.
    QList<FileThumbnail *> thumbnails() const { return m_thumbnails.values(); }
    // Forgets every preview; rows drawn again ask again.
    void dropThumbnails();

    QString rowName(int row) const override;
    QStringList rowActions(int row) const override;
    void doRowAction(int row, const QString &action) override;

Q_SIGNALS:
    void opened(const QUrl &url);
    void revealed(const QUrl &url);
    void removed(const QUrl &url);

protected:
    int partAt(int row, const QPoint &point) const override;
    void partClicked(int row, int part) override;
    bool dragPart(int row, int part) override;
    Qt::CursorShape cursorOver(int row, int part) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QUrl urlOf(int row) const;
    // Forgets the previews of the files not named.
    void keepThumbnails(const QSet<QUrl> &kept);

    bool m_removable;
    FileListModel *m_files;
    QHash<QUrl, FileThumbnail *> m_thumbnails;
};
