#pragma once

#include "ui/library/LibraryEntry.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <memory>

class AppStore;
class LibraryPreviews;
class StyledAppIcon;
class WidgetTile;

// One entry of the library drawn as a card: a live preview of what it adds (the dock tile of
// the entry's widget against the previews' store, the file icon of an app or folder, or the
// picker's symbol) with the title below. A click asks for the entry to be added; a drag carries
// its widget as the transfer text, the only thing the drag offers. To the keyboard and to
// assistive technology it is one button, "Add " and its title.
// The live tile is made when the card first comes near the view (showPreview): the library
// holds some hundred and fifty of them, and a few dozen are in view.
// A file icon is decoded off the main thread once the card was first drawn, from a copy of the
// icon of its own: a theme's folder icons are large pictures, and the library opens with a score
// of them in view. Until it arrives the card shows its frame and title; a card of a window never
// shown on a screen (an offscreen render) decodes it when first drawn instead.
class LibraryCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr double cardHeight = 84;
    static constexpr double previewHeight = 64;
    static constexpr double pickerWidth = 80;
    static constexpr double iconCardWidth = 64;

    // `store` is the user's store, whose app icon style the icons take.
    LibraryCard(LibraryEntry entry, AppStore &store, LibraryPreviews &previews, QWidget *parent = nullptr);
    ~LibraryCard() override;

    // The card's width: 80 for a picker, 64 for an icon, else the catalog width of the widget's
    // kind, else 64.
    static double cardWidth(const LibraryEntry &entry);

    const LibraryEntry &entry() const { return m_entry; }
    // Whether the entry has a file icon whose picture has not arrived yet.
    bool iconPending() const { return m_entry.icon && !m_icon; }
    // The same entry computed afresh (its widget has a new id); the preview stays.
    void setEntry(LibraryEntry entry);
    // Makes the live tile of a widget's card, once.
    void showPreview();

    QSize sizeHint() const override;

Q_SIGNALS:
    // The card was clicked.
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void startDrag();
    QRectF previewFrame() const;
    void loadIcon();
    void takeIcon(QImage image);

    LibraryEntry m_entry;
    AppStore &m_store;
    LibraryPreviews &m_previews;
    WidgetTile *m_tile = nullptr;
    QWidget *m_focusRing = nullptr;
    std::unique_ptr<StyledAppIcon> m_icon;
    QImage m_iconImage;
    bool m_iconAsked = false;
    QFutureWatcher<QImage> *m_iconRead = nullptr;
    std::optional<QPoint> m_pressed;
};
