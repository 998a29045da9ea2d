#pragma once

#include "ui/library/LibraryEntry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class AppStore;
class FilePicker;
class LibraryCard;
class LibraryPreviews;
class QAbstractButton;
class QLineEdit;
class QScrollArea;
class WidgetFlowLayout;

// The widget library: a sidebar with a search field and the library's categories, and a grid
// of cards, each a live tile of what it adds. A click adds the card's widget to the active
// profile (an app or folder is picked first for the two picker cards) and names it in the
// notice; a drag carries it to a dock. Its category, search and notice last as long as the view,
// which the shell keeps for the process's life. Draws its whole window, which has no title bar.
// A card's live tile is made when the card comes within a view's height of the view.
class WidgetLibraryView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView allWidgets { "All Widgets" };
    static constexpr QLatin1StringView moreWidgets { "More Widgets" };
    // The window's own outline, which the view draws.
    static constexpr double cornerRadius = 28;

    // Without a file picker the two picker cards do nothing.
    explicit WidgetLibraryView(AppStore &store, FilePicker *files = nullptr, QWidget *parent = nullptr);
    ~WidgetLibraryView() override;

    // The entries of a category, filtered by a search: every entry whose title contains the
    // text as typed, caseless alike under every locale, accents kept; all of them for an empty
    // text. Built afresh on every call, with new widget ids.
    static QList<LibraryEntry> entries(const QString &category, const QString &search);
    // The symbol shown beside a category.
    static QString symbol(const QString &category);
    // The widget a pick adds: a launcher of the chosen app (titled by its entry's name, or its
    // file name without ".desktop") or folder (titled by its name without what follows its last
    // dot).
    static DockWidget picked(const QString &picker, const QString &path);

    const QString &category() const { return m_category; }
    void setCategory(const QString &category);
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    // The title the notice names, once something was added.
    const std::optional<QString> &added() const { return m_added; }

    // Adds what the entry stands for; the notice names it only when the store really added it.
    void add(const LibraryEntry &entry);

    // The cards shown, in grid order.
    QList<LibraryCard *> cards() const;
    LibraryPreviews &previews() const { return *m_previews; }

Q_SIGNALS:
    // The close button or Escape.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showEntries();
    void showPreviewsNearView();
    void styleSearchField();
    void revealChosenCategory();
    void setAdded(const QString &title);
    LibraryCard *card(const LibraryEntry &entry);

    AppStore &m_store;
    FilePicker *m_files;
    std::unique_ptr<LibraryPreviews> m_previews;
    QString m_category;
    QString m_search;
    std::optional<QString> m_added;

    QLineEdit *m_searchField = nullptr;
    QAbstractButton *m_clear = nullptr;
    QList<QAbstractButton *> m_categoryRows;
    QScrollArea *m_categoryScroll = nullptr;
    QWidget *m_titleLine = nullptr;
    QWidget *m_badgeLine = nullptr;
    QWidget *m_noticeLine = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    WidgetFlowLayout *m_flow = nullptr;
    QHash<QString, LibraryCard *> m_cards;
    QList<LibraryCard *> m_shown;
};
