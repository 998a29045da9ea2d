#include "ui/tiles/simple/FilesTile.h"

#include "model/configuration/WidgetOption.h"
#include "store/AppStore.h"
#include "store/FolderCopies.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetContext.h"

#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double filesSpacing = 2;
const double filesSymbolSide = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::largeTitle));
const TextStyle filesTitleStyle { Theme::TextSize::micro, Theme::TextWeight::semibold,
                                  Theme::TextFace::standard };
// The copy ring at the symbol's top right corner.
constexpr double ringSide = 11;
constexpr double ringWidth = 2.5;

} // namespace

FilesTile::FilesTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_symbol(context.definition.symbol)
    , m_title(context.titleOrName())
    , m_trash(context.widget.kind == "trash"_L1)
    , m_folder(context.widget.options.value(WidgetOption::path))
{
    if (context.store && !m_folder.isEmpty()) {
        m_copies = &context.store->folderCopies();
        m_copyProgress = m_copies->progress(m_folder);
        connect(m_copies, &FolderCopies::changed, this, &FilesTile::followCopies);
    }
}

void FilesTile::followCopies()
{
    const std::optional<double> progress = m_copies ? m_copies->progress(m_folder) : std::nullopt;
    if (progress != m_copyProgress) {
        m_copyProgress = progress;
        Q_EMIT changed();
    }
}

void FilesTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const double titleHeight = filesTitleStyle.lineHeight();
    const double top = frame.center().y() - (filesSymbolSide + filesSpacing + titleHeight) / 2;
    const QRectF symbolBox(frame.center().x() - filesSymbolSide / 2, top, filesSymbolSide, filesSymbolSide);
    // A full folder reads as cyan; the trash stays quiet. A monochrome dock greys both.
    const ThemeColor tint = m_trash ? ThemeColor::muted() : ThemeColor::hue(ThemeColor::Hue::cyan);
    SymbolCatalog::shared().draw(painter, symbolBox, m_symbol, tint.resolve(scheme));
    if (m_copyProgress) {
        const QRectF ring(symbolBox.right() - ringSide / 2, symbolBox.top() - ringSide / 2 + ringWidth,
                          ringSide, ringSide);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ThemeColor::muted().resolve(scheme), ringWidth));
        painter.drawEllipse(ring);
        // A sliver from the start, so that a copy that has only begun shows too.
        const int span = -int(std::max(0.05, *m_copyProgress) * 360 * 16);
        painter.setPen(QPen(tint.resolve(scheme), ringWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, 90 * 16, span);
        painter.restore();
    }
    filesTitleStyle.drawLine(
        painter, QRectF(frame.left(), symbolBox.bottom() + filesSpacing, frame.width(), titleHeight), m_title,
        ThemeColor::primary().resolve(scheme));
}
