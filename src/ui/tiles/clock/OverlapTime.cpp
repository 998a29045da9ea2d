/*
 * Draws the time as a row of single characters, so that each can have its own colour and lie over
 * its neighbour.
 */
#include "ui/tiles/clock/OverlapTime.h"

#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/FaceLayout.h"
#include "ui/tiles/clock/FaceText.h"

using namespace Qt::StringLiterals;

namespace {

// As a row spacing this pulls each character back over the one before: five characters lose 12
// units in all.
constexpr double overlap = -3;
// The digits let each other show through where they overlap.
constexpr double digitOpacity = 0.8;
const TextStyle digitStyle { Theme::TextSize::hero, Theme::TextWeight::bold, Theme::TextFace::numeric };

} // namespace

OverlapTime::OverlapTime(QDateTime date, std::optional<QString> zone)
    : m_date(std::move(date))
    , m_zone(std::move(zone))
{
}

void OverlapTime::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QString time = FaceText::format(m_date, u"HH:mm"_s, m_zone);
    const QColor even = ThemeColor::hueText(ThemeColor::Hue::cyan).withAlpha(digitOpacity).resolve(scheme);
    const QColor odd = ThemeColor::primary().withAlpha(digitOpacity).resolve(scheme);
    QList<FacePiece> characters;
    for (qsizetype i = 0; i < time.size(); ++i) {
        // In "12:34" the 1, the colon and the 4 get the even colour, the 2 and the 3 the other.
        characters.append(FaceLayout::text(QString(time[i]), digitStyle, i % 2 == 0 ? even : odd));
    }
    FaceLayout::drawCentred(painter, frame, FaceLayout::row(characters, overlap));
}
