#pragma once

#include <QAbstractButton>
#include <QList>
#include <QUrl>
#include <QWidget>

class FileListing;
class FileThumbnail;
class BoundedScroll;
class QLabel;
class QPushButton;
class QVBoxLayout;
class Spinner;
class SymbolButton;
class ToneLabel;
class WidgetPanel;

// One listed file: its thumbnail and name (click opens, drag carries the file), a button that
// shows it in the file manager and, on the shelf, one that removes the reference.
class FileRow : public QWidget
{
    Q_OBJECT

public:
    FileRow(const QUrl &url, bool removable, QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    QAbstractButton *openButton() const { return m_open; }
    QAbstractButton *revealButton() const;
    // Null off the shelf.
    QAbstractButton *removeButton() const;
    FileThumbnail *thumbnail() const { return m_thumbnail; }

Q_SIGNALS:
    void opened(const QUrl &url);
    void revealed(const QUrl &url);
    void removed(const QUrl &url);

private:
    QUrl m_url;
    QAbstractButton *m_open;
    FileThumbnail *m_thumbnail;
    SymbolButton *m_reveal;
    SymbolButton *m_remove = nullptr;
};

// The files section: the shelf, a chosen folder, Downloads, recent screenshots or the Trash. The
// list is read off the main thread each time what it depends on changes (or on Refresh), and only
// the newest reading is ever shown.
class FilesSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int thumbnailSide = 32;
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
    QList<FileRow *> rows() const { return m_rows; }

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
    QVBoxLayout *m_list;
    BoundedScroll *m_scroll;
    QList<FileRow *> m_rows;
    QList<QUrl> m_shown;
};
