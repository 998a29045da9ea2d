#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class FolderIconModel;
class QLabel;
class QPushButton;

// The strip above the icon grid that names the folder about to change: without one it invites a
// drop or a choice, with one it shows the folder and offers Reset to Default and Apply Icon
// (Ctrl+Return). Dropped folders, the first of several, become the target (taken as a copy: the
// folder stays where it was). Under it floats the model's status line, in orange for a failure.
// It shows the model's state and keeps none but whether a drag hovers over it.
class FolderIconTargetCard : public QWidget
{
    Q_OBJECT

public:
    // `statusParent` holds the status line, laid over the space below the card; a sibling of it.
    // The line wraps at the card's width; whoever lays the card out keeps room for its lines.
    FolderIconTargetCard(FolderIconModel &model, QWidget *statusParent, QWidget *parent = nullptr);

    bool isDropTargeted() const { return m_dropTargeted; }
    QLabel *statusLine() const { return m_status; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *resetButton() const { return m_reset; }
    QLabel *folderIcon() const { return m_folderIcon; }
    QLabel *folderName() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void placeStatus();
    void setDropTargeted(bool targeted);
    // The folder's picture: its custom icon when it has one, else the theme's folder.
    QCoro::Task<> showFolderIcon(QString folder, quint64 generation);

    FolderIconModel &m_model;
    QWidget *m_invitation;
    QWidget *m_folder;
    QLabel *m_folderIcon;
    QLabel *m_name;
    QLabel *m_location;
    QPushButton *m_choose;
    QPushButton *m_reset;
    QPushButton *m_apply;
    QLabel *m_status;
    bool m_dropTargeted = false;
    // The folder and status line the picture was last fetched for; a newer fetch wins.
    QString m_iconFolder;
    QString m_iconMessage;
    quint64 m_iconGeneration = 0;
};
