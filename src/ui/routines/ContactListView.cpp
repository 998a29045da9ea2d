/*
 * Shows contacts in a scrolling list, each row with an optional round photo, a name, one line of
 * detail and a star. The model holds the contacts and the favorites text, and the delegate paints
 * from it through the view. Painting, clicks and tooltips share starRect, so the star responds
 * exactly where it is drawn. A click on the star or the Space key only emits starPressed with the
 * contact's id; the star itself changes when setContacts is called with new favorites.
 */
#include "ui/routines/ContactListView.h"

#include "model/common/DisplayText.h"
#include "model/routines/FavoriteContacts.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// Between the rows, and between the parts of a row.
constexpr int contactGap = Theme::defaultSpacing;
// These two styles serve for measuring in rowHeight as well as for drawing in paint, so a change
// of either moves both together.
const TextStyle contactNameStyle = TextStyle::of(Theme::NamedStyle::headline);
const TextStyle contactDetailStyle = TextStyle::of(Theme::NamedStyle::caption);
const QString starTip = u"Toggle favorite contact"_s;

// Values above Qt::UserRole are free for applications, so this role cannot collide with one of
// Qt's own.
enum Role
{
    favoriteRole = Qt::UserRole + 1,
};

// The phone number wins over the email: with both set only the phone shows, and with neither the
// result is empty.
QString contactDetail(const ContactSummary &contact)
{
    return contact.phone.isEmpty() ? contact.email : contact.phone;
}

} // namespace

class ContactListView::Model : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // Tells a change of favorites from a change of contacts. A model reset makes the view drop its
    // current row, so toggling a star must not cause one, or a keyboard user would lose their
    // place after each press of Space.
    void set(const QList<ContactSummary> &contacts, const QString &favorites)
    {
        if (contacts == m_contacts) {
            if (favorites != m_favorites) {
                m_favorites = favorites;
                Q_EMIT dataChanged(index(0), index(rowCount() - 1), { favoriteRole });
            }
            return;
        }
        beginResetModel();
        m_contacts = contacts;
        m_favorites = favorites;
        endResetModel();
    }

    // The reference is to the live list, whose elements are replaced by the next set with
    // different contacts.
    const QList<ContactSummary> &contacts() const { return m_contacts; }

    // In a flat list no row has children, so a valid parent has to give zero.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_contacts.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_contacts.size()) {
            return {};
        }
        const ContactSummary &contact = m_contacts.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return DisplayText::clipped(contact.name);
        case Qt::AccessibleTextRole: {
            QString spoken = DisplayText::clipped(contact.name);
            if (!contactDetail(contact).isEmpty()) {
                spoken += u", "_s + DisplayText::clipped(contactDetail(contact));
            }
            // A favorite named Ana with phone 123 is spoken as "Ana, 123, favorite"; without phone
            // and email it is "Ana, favorite".
            return isFavorite(contact.id) ? spoken + u", favorite"_s : spoken;
        }
        case Qt::AccessibleDescriptionRole:
            return u"Press Space to toggle favorite contact"_s;
        case favoriteRole:
            return isFavorite(contact.id);
        default:
            return {};
        }
    }

    bool isFavorite(const QString &id) const { return FavoriteContacts::contains(m_favorites, id); }

    // The row's photo, decoded the first time the row is painted.
    const QImage &photo(int row) const
    {
        // Photos are kept by contact id, not by row. The returned reference points into the hash,
        // so it should be used before another photo is inserted.
        const ContactSummary &contact = m_contacts.at(row);
        auto found = m_photos.find(contact.id);
        if (found == m_photos.end()) {
            QImage image;
            if (contact.image) {
                image.loadFromData(*contact.image, "PNG");
            }
            // A null image is stored as well when there is no picture or it fails to decode, which
            // spares a new attempt at every repaint.
            found = m_photos.insert(contact.id, image);
        }
        return *found;
    }

private:
    QList<ContactSummary> m_contacts;
    QString m_favorites;
    // Mutable because photo is const and fills it during painting.
    mutable QHash<QString, QImage> m_photos;
};

class ContactListView::Delegate : public QStyledItemDelegate
{
public:
    // The view is the parent as well as the reference, so it owns the delegate and the reference
    // holds for the delegate's lifetime.
    Delegate(ContactListView &view)
        : QStyledItemDelegate(&view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Each item but the last carries the spacing below its row.
        const bool last = index.row() == m_view.m_model->rowCount() - 1;
        return QSize(0, rowHeight() + (last ? 0 : contactGap));
    }

    static int rowHeight()
    {
        const double text = contactNameStyle.lineHeight() + contactDetailStyle.lineHeight();
        // The taller of photo and text decides, rounded up before the padding is added. If the
        // photo side were 32, the text 36.4 and the padding 6, a row would be 37 + 12 = 49 high.
        return int(std::ceil(std::max<double>(photoSide, text))) + 2 * rowPadding;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ColorScheme scheme = SectionKit::scheme(m_view);
        const ContactSummary &contact = m_view.m_model->contacts().at(index.row());
        // The item's rectangle may include the gap below, so the height is taken from rowHeight to
        // keep the contents centered in the row proper.
        const QRectF row(option.rect.topLeft(), QSizeF(option.rect.width(), rowHeight()));
        QRectF area = row.adjusted(0, rowPadding, 0, -rowPadding);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_HasFocus && m_view.hasFocus()) {
            painter->setPen(QPen(ThemeColor::muted().resolve(scheme), 1, Qt::DotLine));
            // A line one pixel wide is centered on its path, so the half pixel inset keeps it
            // within the row and on whole pixels.
            painter->drawRect(row.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        const QImage &photo = m_view.m_model->photo(index.row());
        if (!photo.isNull()) {
            const QRectF circle(area.left(), area.center().y() - photoSide / 2.0, photoSide, photoSide);
            QPainterPath clip;
            clip.addEllipse(circle);
            painter->setClipPath(clip);
            painter->drawImage(circle, photo);
            // The round clip must end before the text is drawn, or the name and star would be cut
            // away.
            painter->setClipping(false);
            // Only a drawn photo moves the text to the right; without one the name starts at the
            // row's left edge.
            area.setLeft(circle.right() + contactGap);
        }
        const QRectF star = m_view.starRect(index.row());
        const double textRight = star.left() - contactGap;
        const double textHeight = contactNameStyle.lineHeight() + contactDetailStyle.lineHeight();
        const double top = area.center().y() - textHeight / 2;
        // In a very narrow view the star can lie left of the text's start, and the width must not
        // turn negative.
        const double width = std::max(0.0, textRight - area.left());
        contactNameStyle.drawLine(*painter, QRectF(area.left(), top, width, contactNameStyle.lineHeight()),
                                  DisplayText::clipped(contact.name), ThemeColor::primary().resolve(scheme),
                                  Qt::AlignLeft);
        contactDetailStyle.drawLine(
            *painter,
            QRectF(area.left(), top + contactNameStyle.lineHeight(), width, contactDetailStyle.lineHeight()),
            DisplayText::clipped(contactDetail(contact)), ThemeColor::muted().resolve(scheme), Qt::AlignLeft);
        const bool favorite = index.data(favoriteRole).toBool();
        contactNameStyle.drawLine(*painter, star, favorite ? u"\u2605"_s : u"\u2606"_s,
                                  favorite ? ThemeColor::hue(ThemeColor::Hue::orange).resolve(scheme)
                                           : ThemeColor::muted().resolve(scheme),
                                  Qt::AlignCenter);
        painter->restore();
    }

private:
    ContactListView &m_view;
};

ContactListView::ContactListView(int limit, QWidget *parent)
    : QListView(parent)
    , m_model(new Model(this))
    , m_limit(limit)
{
    setModel(m_model);
    setItemDelegate(new Delegate(*this));
    // Laid out in batches, the view places and paints only the rows in view.
    setLayoutMode(QListView::Batched);
    // Without selection the view still has a current row, which the arrow keys move and Space acts
    // on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(u"Contacts"_s);
}

void ContactListView::setContacts(const QList<ContactSummary> &contacts, const QString &favorites)
{
    // The count is read before the model is changed, since contacts() returns the model's own
    // list. Only a different count can alter the height in sizeHint, so only then is the layout
    // told.
    const qsizetype before = m_model->contacts().size();
    m_model->set(contacts, favorites);
    if (before != contacts.size()) {
        updateGeometry();
    }
}

const QList<ContactSummary> &ContactListView::contacts() const
{
    return m_model->contacts();
}

QRect ContactListView::rowRect(int row) const
{
    const QRect item = visualRect(m_model->index(row));
    return QRect(item.topLeft(), QSize(item.width(), Delegate::rowHeight()));
}

// QRect::right() is the last column inside the rectangle, hence the + 1. For a row from 0 with
// width 200 and a star width of 24, the left edge is 199 - 24 + 1 = 176, and the star covers 176
// to 199.
QRect ContactListView::starRect(int row) const
{
    const QRect rect = rowRect(row);
    return QRect(rect.right() - starWidth + 1, rect.top(), starWidth, rect.height());
}

QSize ContactListView::sizeHint() const
{
    // No spacing after the last row.
    const int count = int(m_model->contacts().size());
    // Three rows of 49 with a gap of 8 need 3 * 57 - 8 = 163, which the limit then caps. Zero rows
    // are handled apart because the formula would give a negative height.
    const int content = count == 0 ? 0 : count * (Delegate::rowHeight() + contactGap) - contactGap;
    return QSize(QListView::sizeHint().width(), std::min(m_limit, content));
}

void ContactListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // An item also covers the gap below its row, so a valid index alone is not enough; starRect
    // leaves the gap out.
    if (event->button() == Qt::LeftButton && index.isValid()
        && starRect(index.row()).contains(event->position().toPoint())) {
        Q_EMIT starPressed(m_model->contacts().at(index.row()).id);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void ContactListView::keyPressEvent(QKeyEvent *event)
{
    // The current index is invalid until a row becomes current, and reading a contact for it would
    // be out of range.
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        Q_EMIT starPressed(m_model->contacts().at(currentIndex().row()).id);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// Tooltip events carry viewport coordinates, the same ones indexAt and starRect use, so no
// conversion is needed.
bool ContactListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && starRect(index.row()).contains(help->pos())) {
            // Given the star's rectangle, Qt hides the tip once the pointer leaves it, even within
            // the same row.
            QToolTip::showText(help->globalPos(), starTip, viewport(), starRect(index.row()));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QListView::viewportEvent(event);
}
