#include "ui/dock/DockView.h"

#include "model/Catalog.h"
#include "store/AppStore.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double surfaceHeight = 84;
constexpr double tabStrip = 26;
constexpr double tileHeight = 64;
constexpr double leadingInset = 10;
constexpr double padding = 14;
constexpr double runningIcon = 44;
constexpr double runningStep = 52;

} // namespace

DockView::DockView(AppStore &store, const QString &display, double scale, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_display(display)
    , m_scale(scale)
{
    connect(&store, &AppStore::configChanged, this, qOverload<>(&QWidget::update));
    connect(&store, &AppStore::runningAppsChanged, this, qOverload<>(&QWidget::update));
}

void DockView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_store.setActiveDisplay(m_display);
}

void DockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m_scale, m_scale);
    const double width = this->width() / m_scale;
    const double height = this->height() / m_scale;
    const bool translucent = window()->testAttribute(Qt::WA_TranslucentBackground);
    const DockConfiguration &configuration = m_store.config();

    // Profile names above the row once there is more than one profile.
    const double surfaceTop = height - surfaceHeight;
    if (configuration.profiles.size() > 1) {
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        const int active = m_store.profileIndex(m_display);
        double x = padding;
        for (int i = 0; i < configuration.profiles.size(); ++i) {
            const QString name = configuration.profiles.at(i).name;
            const double w = painter.fontMetrics().horizontalAdvance(name) + 16;
            const QRectF tab(x, 0, w, tabStrip - 4);
            painter.setPen(Qt::NoPen);
            painter.setBrush(i == active ? QColor(255, 255, 255, translucent ? 60 : 255)
                                         : QColor(40, 40, 44, translucent ? 180 : 255));
            painter.drawRoundedRect(tab, 8, 8);
            painter.setPen(i == active ? QColor(20, 20, 22) : QColor(230, 230, 235));
            painter.drawText(tab, Qt::AlignCenter, name);
            x += w + 6;
        }
    }

    const QRectF surface(0, surfaceTop, width, surfaceHeight);
    painter.setPen(QPen(QColor(255, 255, 255, translucent ? 40 : 70), 1));
    painter.setBrush(translucent ? QColor(28, 28, 30, 214) : QColor(36, 36, 40));
    // Without a compositor the window's corners cannot be clear: the surface fills the window.
    painter.drawRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5), translucent ? 22 : 0,
                            translucent ? 22 : 0);

    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const double tileTop = surfaceTop + (surfaceHeight - tileHeight) / 2;
    double x = leadingInset + padding / 2;
    for (const DockWidget &widget : m_store.displayedWidgets(m_display)) {
        const double tileWidth = Catalog::contains(widget.kind) ? Catalog::find(widget.kind).width : 140;
        const QRectF tile(x, tileTop, tileWidth, tileHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 26));
        painter.drawRoundedRect(tile, 16, 16);
        painter.setPen(QColor(235, 235, 240, 200));
        const QString title = widget.title.isEmpty() ? Catalog::find(widget.kind).name : widget.title;
        painter.drawText(tile.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(title, Qt::ElideRight, int(tileWidth - 16)));
        x += tileWidth + configuration.spacing;
    }

    if (configuration.liveApps) {
        x += 6;
        for (const RunningApp &app : m_store.unpinnedRunningApps()) {
            const QRectF icon(x + (runningStep - runningIcon) / 2,
                              surfaceTop + (surfaceHeight - runningIcon) / 2, runningIcon, runningIcon);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(90, 130, 220, 200));
            painter.drawRoundedRect(icon, 11, 11);
            painter.setPen(Qt::white);
            painter.drawText(icon, Qt::AlignCenter, app.name.left(1).toUpper());
            x += runningStep;
        }
    }
}
