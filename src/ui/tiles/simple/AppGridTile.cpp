#include "ui/tiles/simple/AppGridTile.h"

#include "store/AppStore.h"
#include "ui/theme/TextStyle.h"
#include "ui/tiles/clock/FaceLayout.h"
#include "ui/tiles/host/WidgetContext.h"
#include "ui/tiles/simple/BasicTile.h"

using namespace Qt::StringLiterals;

namespace {

const TextStyle captionStyle { Theme::TextSize::micro, Theme::TextWeight::semibold,
                               Theme::TextFace::standard };
constexpr double headingSpacing = 3;
constexpr double headingGap = 5;

} // namespace

AppGridTile::AppGridTile(const WidgetContext &context, QObject *parent)
    : TileView(parent)
    , m_mode(context.store->config().desktopOptions().appIconStyle)
    // The same symbol and caption whether apps run or not, so the tile stays recognisable.
    , m_fallback(std::make_unique<BasicTile>(u"Apps"_s, u"square.grid.2x2.fill"_s,
                                             BasicTile::accent(*context.store)))
{
    const QList<RunningApp> &running = context.store->runningApps();
    for (const RunningApp &app : running.first(std::min<qsizetype>(shownApps, running.size()))) {
        m_pids.append(app.pid);
        m_icons.emplace_back(context.store->appIcon(app, int(iconSide)), m_mode);
    }
}

AppGridTile::~AppGridTile() = default;

const BasicTile *AppGridTile::fallback() const
{
    return m_icons.empty() ? m_fallback.get() : nullptr;
}

bool AppGridTile::inOneRow(double width)
{
    return width >= shownApps * iconSide + (shownApps - 1) * spacing;
}

void AppGridTile::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    if (m_icons.empty()) {
        m_fallback->paint(painter, frame, scheme);
        return;
    }
    // A heading of the symbol and caption over the icons: in one row where the tile is wide
    // enough, else two by two, smaller, so that both fit the tile's height.
    const FacePiece heading
        = FaceLayout::row({ FaceLayout::symbol(m_fallback->symbol(), Theme::TextSize::micro,
                                               m_fallback->accent().resolve(scheme)),
                            FaceLayout::text(m_fallback->title(), captionStyle,
                                             ThemeColor::primary().resolve(scheme), frame.width()) },
                          headingSpacing);
    const int count = int(m_icons.size());
    const bool oneRow = inOneRow(frame.width());
    const double side = oneRow ? iconSide : compactSide;
    const double gap = oneRow ? spacing : compactSpacing;
    const int columns = oneRow ? count : std::min(count, 2);
    const int rows = (count + columns - 1) / columns;
    const QSizeF gridSize(columns * side + (columns - 1) * gap, rows * side + (rows - 1) * gap);
    const FacePiece grid
        = FaceLayout::box(gridSize, [this, side, gap, columns](QPainter &on, const QRectF &area) {
              for (int i = 0; i < int(m_icons.size()); ++i) {
                  const QRectF cell(area.left() + (i % columns) * (side + gap),
                                    area.top() + (i / columns) * (side + gap), side, side);
                  m_icons[size_t(i)].paint(on, cell);
              }
          });
    FaceLayout::drawCentred(painter, frame, FaceLayout::column({ heading, grid }, headingGap));
}
