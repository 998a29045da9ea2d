#pragma once

#include "ui/panels/sections/FileList.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class FileList;
class FileListing;
class QLabel;
class QPushButton;
class Spinner;
class ToneLabel;
class WidgetPanel;

// The files section: the shelf, a chosen folder, Downloads, recent screenshots or the Trash. The
// list is read off the main thread each time what it depends on changes (or on Refresh), and only
// the newest reading is ever shown; however long it is, only the rows in view are drawn.
class FilesSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int thumbnailSide = FileList::thumbnailSide;
    static constexpr int listLimit = 310;

    explicit FilesSection(WidgetPanel &panel, QWidget *parent = nullptr);
    ~FilesSection() override;

    // The panel's state of this section.
    const QList<QUrl> &listedFiles() const;
    const QString &fileError() const;
    bool isFileLoading() const;
    int fileRefresh() const { return m_fileRefresh; }

    QPushButton *addButton() const { return m_add; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *folderIconButton() const { return m_folderIcon; }
    QPushButton *refreshButton() const { return m_refresh; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *errorLabel() const;
    // Shown while the folder is listed.
    Spinner *spinner() const { return m_spinner; }
    FileList *list() const { return m_list; }

    // "Refresh": reads the list again even when nothing else changed.
    void refresh();
    // Opens the file in its default application; one that is gone sets the store's error.
    void open(const QUrl &url);
    // Shows the file selected in the file manager.
    void reveal(const QUrl &url);
    // Takes every shelf entry of the path off the shelf; the file itself stays.
    void removeFromShelf(const QUrl &url);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void load();
    void evaluate();
    void showList();

    WidgetPanel &m_panel;
    QString m_kind;
    FileListing *m_listing;
    int m_fileRefresh = 0;
    QPushButton *m_add = nullptr;
    QPushButton *m_choose = nullptr;
    QPushButton *m_folderIcon = nullptr;
    QPushButton *m_refresh;
    Spinner *m_spinner;
    ToneLabel *m_error;
    QLabel *m_empty;
    FileList *m_list;
};
