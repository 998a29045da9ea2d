/*
 * Builds a grid of link buttons from the actions listed for a widget's kind and opens the clicked
 * one's page. A click passes the action's address to StudioPanel::open(), which checks it and
 * hands it to WebBrowser together with the store. The buttons paint themselves, and their size
 * hints use the same paddings as the painting.
 */
#include "ui/tiles/studio/StudioPanel.h"

#include "platform/painting/ContinuousCorners.h"
#include "ui/UiLog.h"
#include "ui/panels/sections/WebBrowser.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"

#include <QGridLayout>
#include <QPainter>
#include <QUrl>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int panelColumns = 3;
constexpr double minimumColumn = 10;
constexpr double panelRowSpacing = 12;
constexpr double padding = 12;
constexpr double labelSpacing = 8;
constexpr double radius = 10;
const TextStyle symbolStyle { Theme::TextSize::title, Theme::TextWeight::regular, Theme::TextFace::standard };
const TextStyle titleStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard };
const double panelSymbolSide = SymbolCatalog::side(Theme::pointSize(symbolStyle.size));

} // namespace

StudioLinkButton::StudioLinkButton(StudioAction action, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(std::move(action))
{
    // Reads the member because the parameter has been moved from. paintEvent() draws the title
    // from the action, so this text serves Qt's own uses, such as the accessible name.
    setText(m_action.title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StudioLinkButton::sizeHint() const
{
    const double height = padding + panelSymbolSide + labelSpacing + titleStyle.lineHeight() + padding;
    // Fractions are rounded up so the title is not short of room: a title 40.3 wide gives 41 + 2 ×
    // 12 = 65.
    return QSize(int(std::ceil(titleStyle.width(m_action.title))) + 2 * int(padding), int(std::ceil(height)));
}

QSize StudioLinkButton::minimumSizeHint() const
{
    // A minimum far below the hint lets the three columns shrink evenly instead of long titles
    // forcing the panel wide.
    return QSize(int(minimumColumn), sizeHint().height());
}

void StudioLinkButton::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = Theme::scheme(palette());
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // A plain button: pressed, it fades as a whole rather than taking a fill of its own.
    painter.setOpacity(isDown() ? 0.5 : 1.0);
    const QRectF card = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::primary().withAlpha(0.06).resolve(scheme));
    painter.drawPath(ContinuousCorners::roundedRect(card, radius));

    const QColor ink = Theme::controlInk(*this, ThemeColor::primary().resolve(scheme));
    const double top = card.top() + padding;
    const QRectF symbolBox(card.center().x() - panelSymbolSide / 2, top, panelSymbolSide, panelSymbolSide);
    SymbolCatalog::shared().draw(painter, symbolBox, m_action.symbol, ink);
    titleStyle.drawLine(
        painter,
        QRectF(card.left(), symbolBox.bottom() + labelSpacing, card.width(), titleStyle.lineHeight()),
        m_action.title, ink);
}

StudioPanel::StudioPanel(const DockWidget &widget, AppStore &store, QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(Theme::defaultSpacing);
    grid->setVerticalSpacing(int(panelRowSpacing));
    const QList<StudioAction> &actions = StudioLinks::actions(widget.kind);
    for (int i = 0; i < int(actions.size()); ++i) {
        auto *button = new StudioLinkButton(actions.at(i), this);
        // The address is copied into the handler, but the store is held by reference and must
        // outlive the panel. The panel as context object ends the connection with it.
        connect(button, &QAbstractButton::clicked, this,
                [&store, url = actions.at(i).url] { StudioPanel::open(store, url); });
        // Fills row by row: the button at index 4 lands in row 1, column 1.
        grid->addWidget(button, i / panelColumns, i % panelColumns);
    }
    // All three columns get an equal share, even when there are too few actions to fill a row.
    for (int column = 0; column < panelColumns; ++column) {
        grid->setColumnStretch(column, 1);
        grid->setColumnMinimumWidth(column, int(minimumColumn));
    }
}

QList<StudioLinkButton *> StudioPanel::buttons() const
{
    // Direct children come in the order they were added, which is the order of the actions.
    return findChildren<StudioLinkButton *>(QString(), Qt::FindDirectChildrenOnly);
}

bool StudioPanel::open(AppStore &store, const QString &url)
{
    // The scheme is checked on the text itself, before QUrl normalises anything.
    if (!url.startsWith("https://"_L1)) {
        qCWarning(lcTiles) << "refused to open a studio page that is not https";
        return false;
    }
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty()) {
        qCWarning(lcTiles) << "refused to open a studio page with an invalid address";
        return false;
    }
    return WebBrowser::open(store, address);
}
