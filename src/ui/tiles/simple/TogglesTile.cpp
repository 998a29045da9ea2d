#include "ui/tiles/simple/TogglesTile.h"

#include "services/system/RadioService.h"
#include "store/AppStore.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr double togglesSpacing = 16;
const double togglesSymbolSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::heading));
const std::array<QString, 4> togglesSymbols { u"wifi"_s, u"sun.max.fill"_s,
                                              u"dot.radiowaves.left.and.right"_s, u"moon.zzz.fill"_s };

} // namespace

TogglesTile::TogglesTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_accent(BasicTile::accent(*context.store))
{
    if (context.store->environment().platformReads && !context.store->isDiagnostic()) {
        m_radio = &context.store->radio();
        m_radio->follow();
        connect(m_radio, &RadioService::changed, this, &TileView::changed);
    }
}

TogglesTile::TogglesTile(ThemeColor accent, RadioService &radio, QObject *parent)
    : TileView(parent)
    , m_accent(std::move(accent))
    , m_radio(&radio)
{
    m_radio->follow();
    connect(m_radio, &RadioService::changed, this, &TileView::changed);
}

QList<ThemeColor> TogglesTile::colors() const
{
    const bool noWifi = m_radio && m_radio->isWifiMissing();
    const bool noBluetooth = m_radio && m_radio->isBluetoothMissing();
    return { noWifi ? ThemeColor::muted() : m_accent, m_accent, noBluetooth ? ThemeColor::muted() : m_accent,
             m_accent };
}

void TogglesTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const double width
        = togglesSymbols.size() * togglesSymbolSide + (togglesSymbols.size() - 1) * togglesSpacing;
    const QList<ThemeColor> inks = colors();
    double left = frame.center().x() - width / 2;
    for (size_t i = 0; i < togglesSymbols.size(); ++i) {
        SymbolCatalog::shared().draw(
            painter,
            QRectF(left, frame.center().y() - togglesSymbolSide / 2, togglesSymbolSide, togglesSymbolSide),
            togglesSymbols.at(i), inks.at(qsizetype(i)).resolve(scheme));
        left += togglesSymbolSide + togglesSpacing;
    }
}
