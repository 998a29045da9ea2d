#include "ui/tiles/weather/WeatherTile.h"

#include "store/AppStore.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/FaceLayout.h"
#include "ui/tiles/weather/WeatherMini.h"

using namespace Qt::StringLiterals;

namespace {

const TextStyle promptStyle { Theme::TextSize::micro, Theme::TextWeight::semibold,
                              Theme::TextFace::standard };
const TextStyle nameStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard };

} // namespace

WeatherTile::WeatherTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_widget(context.widget)
{
    const QHash<QUuid, RemoteValue> &remote = context.store->remote();
    const auto entry = remote.constFind(context.widget.id);
    const bool hasEntry = entry != remote.constEnd();
    if (hasEntry && entry->value) {
        m_reading = *entry;
        return;
    }
    m_placeholder = WeatherFaces::placeholder(hasEntry, hasEntry && entry->loading);
}

void WeatherTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    if (m_reading) {
        WeatherMini(m_widget, *m_reading).paint(painter, frame, scheme);
        return;
    }
    // The name is not faded: faded, it would no longer read on a light dock nor on the lighter
    // tiles of a dark one.
    const QColor orange = ThemeColor::hueText(ThemeColor::Hue::orange).resolve(scheme);
    FaceLayout::drawCentred(
        painter, frame,
        FaceLayout::column({ FaceLayout::symbol(u"location.slash"_s, Theme::TextSize::title, orange),
                             // Broken between words on a narrow tile, never inside one.
                             FaceLayout::wrapped(WeatherFaces::placeholderText(m_placeholder), promptStyle,
                                                 orange, frame.width(), 2),
                             FaceLayout::text(u"Weather"_s, nameStyle, orange, frame.width()) },
                           4));
}
