/*
 * Draws a caption row over a line of clock text, centred together in the frame. The constructor
 * settles the symbol and caption, and the clock text is worked out at each paint from the widget
 * and m_instant. A started stopwatch also subscribes to the store's TileClock, whose signals reach
 * follow(), which moves the instant on and emits changed(). Other tiles keep the instant from
 * their context.
 */
#include "ui/tiles/simple/TimerTile.h"

#include "model/configuration/WidgetOption.h"
#include "model/faces/TimerFace.h"
#include "store/AppStore.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/TileClock.h"
#include "ui/tiles/host/WidgetContext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double timerSpacing = 2;
constexpr double captionSpacing = 4;
const TextStyle timerCaptionStyle { Theme::TextSize::micro, Theme::TextWeight::bold,
                                    Theme::TextFace::standard };
const TextStyle clockStyle { Theme::TextSize::largeTitle, Theme::TextWeight::bold, Theme::TextFace::numeric };

} // namespace

TimerTile::TimerTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_widget(context.widget)
    , m_symbol(context.definition.symbol)
    , m_caption(TimerFace::caption(context.widget, context.titleOrName()))
    , m_instant(context.date)
{
    const bool started = !context.value(WidgetOption::started, QString()).isEmpty();
    // All three conditions must hold before a tile goes live: a stopwatch, a non-empty started
    // option and a store that is not diagnostic. Returning here leaves m_clock null, so isLive()
    // is false and the destructor has nothing to undo.
    if (m_widget.kind != "stopwatch"_L1 || !started || context.store->isDiagnostic()) {
        return;
    }
    TileClock &clock = TileClock::of(*context.store);
    m_clock = &clock;
    // Replaces the context's date, so the first paint already agrees with the clock that drives
    // the later ones.
    m_instant = clock.now();
    clock.subscribeTenths();
    connect(&clock, &TileClock::ticked, this, &TimerTile::follow);
    connect(&clock, &TileClock::reset, this, &TimerTile::follow);
}

TimerTile::~TimerTile()
{
    // Balances subscribeTenths() in the constructor. The QPointer turns null if the clock is
    // destroyed first, so a dead clock is not called.
    if (m_clock) {
        m_clock->unsubscribeTenths();
    }
}

QString TimerTile::clockText() const
{
    return TimerFace::clock(m_widget, m_instant);
}

void TimerTile::follow(const QDateTime &now)
{
    m_instant = now;
    Q_EMIT changed();
}

void TimerTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const double captionHeight = timerCaptionStyle.lineHeight();
    const double clockHeight = clockStyle.lineHeight();
    const double top = frame.center().y() - (captionHeight + timerSpacing + clockHeight) / 2;
    const QColor orange = ThemeColor::hueText(ThemeColor::Hue::orange).resolve(scheme);

    // The symbol and caption are centred together; a long caption is cut at its end.
    const double symbolSide = SymbolCatalog::side(Theme::pointSize(timerCaptionStyle.size));
    const double textWidth
        = std::min(timerCaptionStyle.width(m_caption) + 1, frame.width() - symbolSide - captionSpacing);
    // A frame too narrow for any caption makes textWidth negative; counting it as 0 keeps the row
    // centred on the symbol and gap.
    const double rowWidth = symbolSide + captionSpacing + std::max(textWidth, 0.0);
    const double left = frame.center().x() - rowWidth / 2;
    SymbolCatalog::shared().draw(painter,
                                 QRectF(left, top + (captionHeight - symbolSide) / 2, symbolSide, symbolSide),
                                 m_symbol, orange);
    timerCaptionStyle.drawLine(painter,
                               QRectF(left + symbolSide + captionSpacing, top, textWidth, captionHeight),
                               m_caption, orange, Qt::AlignLeft);

    clockStyle.drawLine(painter,
                        QRectF(frame.left(), top + captionHeight + timerSpacing, frame.width(), clockHeight),
                        clockText(), ThemeColor::primary().resolve(scheme));
}
