/*
 * Turns what the reading service holds into one short text and paints it under a caption, the pair
 * centred vertically in the frame. line() chooses the text by the widget's family, and both rows()
 * and paint() wrap it with the same style and row limit, so they agree for the same width. Nothing
 * is cached: a change of the service is passed on as the tile's own changed signal, and the next
 * paint reads the service again.
 */
#include "ui/routines/NativeProductivityTile.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/routines/FavoriteContacts.h"
#include "services/routines/NativeProductivity.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/simple/WrappedText.h"

#include <QPainter>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr double tileLineGap = 4;
// The room between the caption's symbol and its text.
constexpr double tileLabelGap = 3;
constexpr int favouritesShown = 3;

const TextStyle tileCaptionStyle { Theme::TextSize::micro, Theme::TextWeight::bold,
                                   Theme::TextFace::standard };
const TextStyle tileLineStyle { Theme::TextSize::caption, Theme::TextWeight::semibold,
                                Theme::TextFace::standard };

} // namespace

// The widget is copied, so later changes to its options do not reach this tile. The service is
// only referenced and must outlive it.
NativeProductivityTile::NativeProductivityTile(const DockWidget &widget, const NativeProductivity &service,
                                               QObject *parent)
    : TileView(parent)
    , m_widget(widget)
    , m_service(service)
{
    connect(&service, &NativeProductivity::changed, this, &TileView::changed);
}

QString NativeProductivityTile::line(const DockWidget &widget, const NativeProductivity &service)
{
    const QString family = Catalog::find(widget.kind).family;
    if (family == WidgetFamily::mail) {
        // This kind shows the count, where 0 still reads "0 unread"; the invitation to connect
        // stands only for a count that is not known. Other mail kinds show the first message's
        // subject.
        if (widget.kind == "mailUnreadSummary"_L1) {
            return service.unread() ? u"%1 unread"_s.arg(*service.unread()) : u"Connect Mail"_s;
        }
        return service.mail().isEmpty() ? u"Connect Mail"_s : service.mail().first().subject;
    }
    if (family == WidgetFamily::nativeNotes) {
        return service.noteTitle().isEmpty() ? u"Connect Notes"_s : service.noteTitle();
    }
    // Reached by every family other than mail and notes.
    const QList<ContactSummary> chosen
        = FavoriteContacts::chosen(service.contacts(), widget.options.value(FavoriteContacts::option));
    if (chosen.isEmpty()) {
        return u"Choose favorites"_s;
    }
    QStringList names;
    // mid() copes with fewer than three contacts, and further favourites are left out without a
    // mark.
    for (const ContactSummary &contact : chosen.mid(0, favouritesShown)) {
        names.append(contact.name);
    }
    return names.join(u" \u00B7 "_s);
}

QStringList NativeProductivityTile::rows(double width) const
{
    return WrappedText(tileLineStyle, line(m_widget, m_service), width, lineRows).lines();
}

void NativeProductivityTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const WidgetDefinition definition = Catalog::find(m_widget.kind);
    const QColor orange = ThemeColor::hueText(ThemeColor::Hue::orange).resolve(scheme);
    const QColor ink = ThemeColor::primary().resolve(scheme);
    const WrappedText text(tileLineStyle, line(m_widget, m_service), frame.width(), lineRows);

    // The wrapped text is measured before anything is drawn, since its row count moves the caption
    // too. With a caption of 12 and text of 28, the block is 12 + 4 + 28 = 44 high and starts 22
    // above the frame's centre.
    const double captionHeight = tileCaptionStyle.lineHeight();
    const double height = captionHeight + tileLineGap + text.height();
    double top = frame.center().y() - height / 2;

    const double symbolSide = SymbolCatalog::side(Theme::pointSize(tileCaptionStyle.size));
    SymbolCatalog::shared().draw(
        painter, QRectF(frame.left(), top + (captionHeight - symbolSide) / 2, symbolSide, symbolSide),
        definition.symbol, orange);
    const double captionLeft = frame.left() + symbolSide + tileLabelGap;
    // In a frame narrower than the symbol and its gap the width would turn negative, so it stops
    // at 0.
    tileCaptionStyle.drawLine(
        painter, QRectF(captionLeft, top, std::max(0.0, frame.right() - captionLeft), captionHeight),
        definition.name.toUpper(), orange, Qt::AlignLeft);
    top += captionHeight + tileLineGap;
    text.draw(painter, QPointF(frame.left(), top), ink, Qt::AlignLeft);
}
