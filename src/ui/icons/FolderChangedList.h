#pragma once

#include "model/icons/CustomizedFolder.h"
#include "ui/panels/sections/RowList.h"
#include "ui/panels/sections/ValueListModel.h"

// The folders whose icon was changed, newest first: each one's own name and its record.
class ChangedFolders : public ValueListModel<CustomizedFolder>
{
    Q_OBJECT

public:
    using ValueListModel::ValueListModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The folder icons sidebar's list of changed folders, however many: each row the folder's name,
// cut at its end where the row is too narrow, and its "Reset" button, drawn; only the rows in
// view are drawn. A click on "Reset", Delete on the current row or a screen reader's "Reset"
// action resets that folder.
class FolderChangedList : public RowList
{
    Q_OBJECT

public:
    enum Part
    {
        name = 1,
        reset,
    };

    static constexpr int rowGap = 2;
    static constexpr int partSpacing = 6;

    static const QString resetAction;

    explicit FolderChangedList(int limit, QWidget *parent = nullptr);

    ChangedFolders &folders() const { return *m_folders; }
    // Where a part of a row is drawn, in the viewport's coordinates.
    QRect partRect(int row, Part part) const;

    QStringList rowActions(int row) const override;
    void doRowAction(int row, const QString &action) override;

Q_SIGNALS:
    void resetRequested(const CustomizedFolder &record);

protected:
    int partAt(int row, const QPoint &point) const override;
    void partClicked(int row, int part) override;
    Qt::CursorShape cursorOver(int row, int part) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ChangedFolders *m_folders;
};
