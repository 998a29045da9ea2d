#pragma once

#include <QWidget>

class FolderArtwork;
class FolderIconDelivery;
class FolderIconGrid;
class FolderIconModel;
class FolderIconSidebar;
class FolderIconTargetCard;
class QLineEdit;
class QSpacerItem;

// The folder icons window: the library's categories and the folders already changed in the
// sidebar; the target card, a search field and the icon grid beside it. All state is the
// model's; the view shows it and turns clicks and typing into changes of it.
class FolderIconPicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumWidth = 860;
    static constexpr int minimumHeight = 620;

    // The model, `delivery` and `artwork` outlive the view.
    FolderIconPicker(FolderIconModel &model, FolderIconDelivery &delivery, FolderArtwork &artwork,
                     QWidget *parent = nullptr);

    FolderIconModel &model() const { return m_model; }
    FolderIconSidebar *sidebar() const { return m_sidebar; }
    FolderIconTargetCard *targetCard() const { return m_card; }
    QLineEdit *searchField() const { return m_search; }
    FolderIconGrid *grid() const { return m_grid; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The room between the card and the search field, where the card's status line hangs.
    static constexpr int statusRoom = 12;

    void refresh();
    void keepRoomForStatus();

    FolderIconModel &m_model;
    FolderIconSidebar *m_sidebar;
    FolderIconTargetCard *m_card;
    QLineEdit *m_search;
    FolderIconGrid *m_grid;
    QSpacerItem *m_statusRoom = nullptr;
};
