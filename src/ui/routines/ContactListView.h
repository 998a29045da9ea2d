#pragma once

#include "model/routines/ContactSummary.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QListView>

// The contacts of the Quick Contacts panel, as a list that lays out and paints only the rows in
// view: up to 2,000 contacts stay quick to search and scroll. A row shows the photo in a circle
// when there is one, the name over the phone (or the e-mail address), and a star that marks the
// contact a favourite. The star is pressed with the pointer, or with Space on the current row.
class ContactListView : public QListView
{
    Q_OBJECT

public:
    static constexpr int photoSide = 28;
    static constexpr int rowPadding = 4;
    static constexpr int starWidth = 24;

    // limit: the height the list grows to before it scrolls.
    ContactListView(int limit, QWidget *parent = nullptr);

    // The contacts shown, in order, and the favourites' option text.
    void setContacts(const QList<ContactSummary> &contacts, const QString &favorites);
    const QList<ContactSummary> &contacts() const;
    // Where the row is, its padding included and the spacing after it left out, in viewport
    // coordinates.
    QRect rowRect(int row) const;
    // Where the star of the row is, in viewport coordinates.
    QRect starRect(int row) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void starPressed(const QString &id);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    class Model;
    class Delegate;

    Model *m_model;
    int m_limit;
};
