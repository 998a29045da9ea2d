/*
 * Draws a row for each world clock entry, with the place, its time and its offset. paint() goes
 * over the entries twice, because the offset column needs the width of its widest label before the
 * first row can be built. A spacer in each row then pushes time and offset to the right, which
 * lines the offsets up.
 */
#include "ui/tiles/clock/WorldClockTile.h"

#include "model/time/WorldClock.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/FaceLayout.h"
#include "ui/tiles/clock/FaceText.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double worldSpacing = 4;
// The offsets' column is at least this wide, and as wide as its widest label ("+5.75").
constexpr double offsetWidth = 18;
const TextStyle rowStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard };
const TextStyle timeStyle { Theme::TextSize::micro, Theme::TextWeight::semibold, Theme::TextFace::standard };

} // namespace

WorldClockTile::WorldClockTile(QDateTime date, QString zones)
    : m_date(std::move(date))
    , m_zones(std::move(zones))
{
}

void WorldClockTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor primary = ThemeColor::primary().resolve(scheme);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    const QList<WorldClock::Entry> entries = WorldClock::entries(m_zones);
    QStringList labels;
    double labelWidth = offsetWidth;
    for (const WorldClock::Entry &entry : entries) {
        labels.append(WorldClock::offsetLabel(WorldClock::offsetHours(entry.zone, m_date)));
        // Labels 12.3 and 21.4 wide make the column 22; if the widest were 15, it would stay at
        // 18.
        labelWidth = std::max(labelWidth, std::ceil(rowStyle.width(labels.constLast())));
    }
    QList<FacePiece> rows;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const WorldClock::Entry &entry = entries.at(index);
        // An entry that isn't named passes no zone, so its time follows the system's current zone.
        const std::optional<QString> zone
            = entry.named ? std::optional<QString>(QString::fromLatin1(entry.zone.id())) : std::nullopt;
        const FacePiece time
            = FaceLayout::text(FaceText::format(m_date, u"HH:mm"_s, zone), timeStyle, primary);
        const QString label = labels.at(index);
        const FacePiece offset = FaceLayout::box(QSizeF(labelWidth, rowStyle.lineHeight()),
                                                 [label, muted](QPainter &p, const QRectF &rect) {
                                                     rowStyle.drawLine(p, rect, label, muted, Qt::AlignRight);
                                                 });
        // Four pieces, the spacer included, have three gaps. In a frame 120 wide, a time of 28 and
        // a column of 18 leave the place 62, and a longer name is elided.
        const double placeWidth = frame.width() - time.size.width() - labelWidth - 3 * worldSpacing;
        // In a very narrow frame the place shrinks to nothing, while time and offset keep their
        // widths.
        const FacePiece place = FaceLayout::text(WorldClock::placeName(entry.zone), rowStyle, primary,
                                                 std::max(0.0, placeWidth));
        rows.append(
            FaceLayout::row({ place, FaceLayout::spacer(), time, offset }, worldSpacing, frame.width()));
    }
    FaceLayout::drawCentred(painter, frame, FaceLayout::column(rows, worldSpacing));
}
