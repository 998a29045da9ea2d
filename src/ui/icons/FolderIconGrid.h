#pragma once

#include "model/icons/FolderIconCatalog.h"
#include "ui/theme/PressFeedback.h"

#include <QAbstractButton>
#include <QHash>
#include <QScrollArea>

class FolderArtwork;
class FolderIconArtworkView;
class FolderIconDelivery;
class FolderIconModel;

// One icon of the grid: its artwork, name and creator one under the other, 4 points apart;
// filled with the accent colour when it is the selected icon. It shrinks a little while pressed
// and springs back; a click selects it, nothing else.
class FolderIconCell : public QAbstractButton
{
    Q_OBJECT

public:
    FolderIconCell(const FolderIconEntry &entry, FolderIconDelivery &delivery, FolderArtwork &artwork,
                   QWidget *parent = nullptr);

    const FolderIconEntry &entry() const { return m_entry; }
    // The width of the cell of an entry: its label, the artwork or a longer name or creator on
    // one line, padded by 6 points on each side.
    static int naturalWidth(const FolderIconEntry &entry);
    FolderIconArtworkView *artworkView() const { return m_artwork; }
    // Reduced motion changes how the pressed cell comes back up.
    void setReduceMotion(bool reduceMotion) { m_press->setReduceMotion(reduceMotion); }
    // How far it is shrunk now: 1 at rest.
    double pressScale() const { return m_press->scale(QString()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The artwork, a window of its own within the cell, shrinks with it about the cell's centre.
    void followPress();

    FolderIconEntry m_entry;
    FolderIconArtworkView *m_artwork;
    PressFeedback *m_press;
};

// The icons of the model's entries in as many columns of at least 104 points as fit. Cells are
// made only for the rows scrolled into view, so only those load their artwork.
class FolderIconGrid : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 104;
    static constexpr int spacing = 12;
    static constexpr int artworkSide = 84;
    static constexpr int artworkPixels = 192;

    FolderIconGrid(FolderIconModel &model, FolderIconDelivery &delivery, FolderArtwork &artwork,
                   QWidget *parent = nullptr);

    int columns() const;
    // A cell's height: its padding around the artwork, the name and, for an icon that has one,
    // the creator, 4 points apart.
    static int cellHeight(bool creator);
    // The cells made now, in entry order.
    QList<FolderIconCell *> cells() const;
    // Reduced motion changes how a pressed cell comes back up.
    void setReduceMotion(bool reduceMotion);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeCells();

    FolderIconModel &m_model;
    FolderIconDelivery &m_delivery;
    FolderArtwork &m_artworkSource;
    QWidget *m_content;
    QList<FolderIconEntry> m_entries;
    QHash<QString, FolderIconCell *> m_cells;
    bool m_reduceMotion = false;
};
