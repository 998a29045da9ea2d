/*
 * Draws three preset names in a column, the current one in the middle, beside a play or pause
 * symbol. paint() gets its content from names() and symbol(), which read the sounds on each call,
 * so the tile keeps no copy that could fall behind. The picture is put together from the inside
 * out: text and symbol pieces, a box of set width around each group, then one row centred in the
 * frame.
 */
#include "ui/audio/BackgroundSoundTile.h"

#include "model/audio/SoundPreset.h"
#include "services/audio/BackgroundSounds.h"
#include "ui/theme/TextStyle.h"
#include "ui/tiles/clock/FaceLayout.h"

#include <QPainter>

namespace {

const TextStyle neighbourStyle { Theme::TextSize::caption, Theme::TextWeight::regular, Theme::TextFace::standard };
const TextStyle currentStyle { Theme::TextSize::caption, Theme::TextWeight::semibold, Theme::TextFace::standard };
// The symbol's box has this width whichever glyph it holds, so a change between play and pause
// doesn't shift the names. With the gap it takes 50 from the frame: a width of 200 leaves 150 for
// the names, and one under 50 leaves 0.
constexpr double stateWidth = 30;
constexpr double tileGap = 20;

} // namespace

BackgroundSoundTile::BackgroundSoundTile(BackgroundSounds &sounds, QObject *parent)
    : TileView(parent)
    , m_sounds(sounds)
{
    connect(&sounds, &BackgroundSounds::changed, this, &TileView::changed);
}

QStringList BackgroundSoundTile::names() const
{
    const QList<SoundPreset> &all = SoundPreset::all();
    // The neighbours wrap round the ends: with 5 presets, row 0 gives rows 4, 0 and 1. The size is
    // added before the 1 is taken off because -1 % 5 is -1 in C++. The list must not be empty, as
    // the remainder would then divide by zero.
    const qsizetype row = SoundPreset::shownRow(m_sounds.kind());
    return { all[(row + all.size() - 1) % all.size()].name, all[row].name, all[(row + 1) % all.size()].name };
}

QString BackgroundSoundTile::symbol() const
{
    return m_sounds.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

void BackgroundSoundTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QStringList shown = names();
    // The neighbours step back: the muted ink at half strength.
    const QColor faint = ThemeColor::muted().withAlpha(0.5).resolve(scheme);
    // The names take all the width the symbol leaves, each centred in it; the symbol keeps to
    // the trailing edge.
    const double textWidth = std::max(0.0, frame.width() - stateWidth - tileGap);
    const FacePiece names = FaceLayout::column(
        { FaceLayout::text(shown[0], neighbourStyle, faint, textWidth),
          FaceLayout::text(shown[1], currentStyle, ThemeColor::primary().resolve(scheme), textWidth),
          FaceLayout::text(shown[2], neighbourStyle, faint, textWidth) },
        3);
    // The box is as wide as the room for text even when the names are short, which holds the
    // symbol at the trailing edge.
    const FacePiece texts
        = FaceLayout::box(QSizeF(textWidth, names.size.height()), [names](QPainter &p, const QRectF &box) {
              names.draw(p, QPointF(box.center().x() - names.size.width() / 2, box.top()));
          });
    const FacePiece state
        = FaceLayout::symbol(symbol(), Theme::TextSize::heading, ThemeColor::primary().resolve(scheme));
    const FacePiece symbolBox
        = FaceLayout::box(QSizeF(stateWidth, state.size.height()), [state](QPainter &p, const QRectF &box) {
              state.draw(p, QPointF(box.center().x() - state.size.width() / 2, box.top()));
          });
    FaceLayout::drawCentred(painter, frame, FaceLayout::row({ texts, symbolBox }, tileGap));
}
