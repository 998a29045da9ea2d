#pragma once

#include "platform/ColorSchemePreference.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <optional>

class QPainter;
struct PlaybackSnapshot;

// The cover art of a reading, or a music-note placeholder when the reading carries no picture
// that decodes. It has no size of its own: the caller gives the frame and may clip further.
namespace MediaArtwork {

// The picture of the artwork bytes; null when there are none or they are no picture. The
// latest picture is kept, so a tile drawn every second decodes its cover once.
QImage image(const std::optional<QByteArray> &artwork);

// Draws the artwork fitted into the frame with its proportions kept (the free strips stay
// clear), or the placeholder: a faint pink rounded square with a pink music note. Either is
// clipped to a rounded rectangle of radius 4.
void paint(QPainter &painter, const QRectF &frame, const PlaybackSnapshot &snapshot, ColorScheme scheme);

} // namespace MediaArtwork
