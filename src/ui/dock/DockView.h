#pragma once

#include "model/configuration/DockProfile.h"
#include "model/configuration/DockWidget.h"
#include "model/dock/DockMetrics.h"
#include "model/dock/TileDrag.h"
#include "platform/RunningApp.h"
#include "ui/dock/DockCells.h"
#include "ui/dock/DockRowLayout.h"
#include "ui/dock/DockTarget.h"
#include "ui/dock/SpringValue.h"
#include "ui/theme/Theme.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class AppStore;
class DockActions;
class DockDrops;
class DockGestures;
class DockMenus;
class DockPainter;
class QMenu;
class TickDrawing;
class WidgetTile;

// The content of one dock window: the profile tabs (with two or more profiles) above the dock's
// surface, which holds the row: the tiles of the profile this display shows, the running apps at
// their place and the add button. Everything is laid out in points at the dock's unscaled size
// and drawn at its scale.
//
// The view composes the row from parts named after what they do: DockRowLayout places the items
// and animates them, DockGestures takes the pointer (presses, dragging a tile, swiping between
// profiles, tool tips), DockDrops takes files and widgets dropped on the dock, DockMenus builds
// the tile's and the dock's menus, DockPainter draws, and TickDrawing draws a tile whose content
// alone changed straight on the window. The view itself follows the store and the window.
//
// Each tile is the tile host's WidgetTile, kept hidden and drawn by the view through the dock's
// scale and the tile's magnification, so the tile keeps its own content and beat.
class DockView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double tileHeight = DockMetrics::tileHeight;
    static constexpr double surfaceHeight = DockMetrics::surfaceHeight;
    static constexpr double tabStripHeight = DockMetrics::tabStripHeight;
    static constexpr double tabSpacing = DockMetrics::tabSpacing;
    // Around the row inside the surface; also where the row's first item starts.
    static constexpr double rowPadding = DockMetrics::rowPadding;
    static constexpr double cornerRadius = DockMetrics::surfaceRadius;
    static constexpr double tileRadius = DockMetrics::tileRadius;
    // The least width, unscaled, of a dock that shows the tabs of these profiles whole, with the
    // row's padding to either side; 0 with fewer than two profiles, which show no tabs.
    static double widthForTabs(const QList<DockProfile> &profiles);

    // actions: where the dock's requests go and whether a panel is open; the view makes its own
    // unconnected one without it.
    DockView(AppStore &store, const QString &display, double scale, DockActions *actions = nullptr,
             QWidget *parent = nullptr);
    ~DockView() override;

    AppStore &store() const { return m_store; }
    const QString &display() const { return m_display; }
    double scale() const { return m_scale; }
    DockActions &actions() const { return *m_actions; }

    // The desktop's accessibility settings; the view follows those of its DockActions.
    void setAccessibility(bool reduceMotion, bool reduceTransparency, bool increaseContrast);
    bool reduceMotion() const { return m_reduceMotion; }
    // The spring of the row's standard motion, under the desktop's settings.
    double standardResponse() const { return m_reduceMotion ? SpringValue::reduced : SpringValue::standard; }

    // -- State the gestures keep --------------------------------------------------------------

    bool isHovered() const { return m_hover; }
    // The pointer along the row ("dockRow" space: the row's padded start is 0), while over it.
    const std::optional<double> &pointerX() const { return m_layout.pointerX(); }
    // A tile is being dragged, and until just after its release.
    bool isCarrying() const;
    const std::optional<TileDrag> &drag() const { return m_layout.drag(); }
    bool isForward() const { return m_forward; }

    // -- Derived values -------------------------------------------------------------------------

    Theme::SurfaceTreatment treatment() const;
    Theme::Surface surface() const;
    // How far the tile at a displayed position is drawn from its place while a tile is dragged.
    double shift(int index) const { return m_layout.shift(index); }
    // The centre of a tile in "dockRow" space; infinity for a widget the dock does not show.
    double centre(const QUuid &widget) const;
    // The magnification the pointer asks of a tile, the factor it glides to.
    double magnification(const QUuid &widget) const;
    // A tile's fill and border, by the configuration and the treatment.
    QColor tileColor() const;
    QColor tileBorderColor() const;
    double tileBorderWidth() const;

    // -- Geometry, in points of the unscaled view -----------------------------------------------

    double viewWidth() const;
    double viewHeight() const;
    // Where the row's "dockRow" origin lies in the view. The row is centred as it stands without
    // room held open for a card, so opening that room moves nothing before it.
    QPointF rowOrigin() const;
    QRectF surfaceFrame() const;
    // The surface's rounded outline.
    QPainterPath surfaceShape() const;
    // A tile at rest; empty for a widget the dock does not show.
    QRectF tileFrame(const QUuid &widget) const;
    // Where a tile is drawn now: moved aside or lifted by a drag, pressed, and magnified about
    // the middle of its bottom edge; empty for a widget the dock does not show.
    QRectF drawnTileFrame(const QUuid &widget) const;
    // What drawing the tile at a place may touch, its shadow included.
    QRectF dirtyFrameAt(int index) const;
    QRectF appFrame(int index) const;
    QRectF addButtonFrame() const;
    bool hasTabs() const;
    bool tabsVisible() const;
    // Empty without a tab strip.
    QRectF tabFrame(int index) const;
    const QList<QRectF> &tabs() const { return m_tabs; }
    // From points of the view to the widget's own pixels, and back.
    QPointF toWidget(const QPointF &point) const;
    QPointF toView(const QPointF &position) const;
    QRect pixelsOf(const QRectF &frame) const;
    // What the view draws on, in the widget's own pixels: the rounded surface and, while they
    // show, the profile tabs.
    QPainterPath outline() const;

    // -- Menus ----------------------------------------------------------------------------------

    std::unique_ptr<QMenu> tileMenu(const DockWidget &widget);
    std::unique_ptr<QMenu> dockMenu();

    // -- The parts ------------------------------------------------------------------------------

    const DockRowLayout &layout() const { return m_layout; }
    DockRowLayout &layout() { return m_layout; }
    DockGestures &gestures() const { return *m_gestures; }
    DockPainter &painter() const { return *m_painter; }
    // The hidden tile host of a widget the dock shows.
    WidgetTile *tile(const QUuid &widget) const;
    const std::vector<DockCells::App> &apps() const { return m_cells->apps(); }
    // The row of the profile shown before the last change, leaving while the new one enters, and
    // how far the new one has come (0 to 1).
    const std::optional<QImage> &leavingRow() const { return m_leaving; }
    const SpringValue &transition() const { return m_transition; }

    // The row's next change glides with this response instead of the standard one.
    void glideNextWith(double response) { m_nextResponse = response; }
    // The row was laid out anew elsewhere; `topLeft` and the previous view's `previousTopLeft`
    // are where the two stand on the screen (Qt's global coordinates): each item glides on from
    // where the view this one replaces drew it.
    void carryOn(const DockView &previous, const QPointF &previousTopLeft, const QPointF &topLeft);
    // Runs the frames while anything moves.
    void animate();
    // The row's items changed; screen readers hear of it.
    void notifyAccessibility();

Q_SIGNALS:
    // outline() may have changed.
    void outlineChanged();
    // The view's menu (a tile's or the dock's own) opened or closed: while it is open the dock is
    // in use.
    void menuShown(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void storeChanged();
    void widgetsChanged(const QSet<QUuid> &widgets);
    void runningAppsChanged();
    void syncCells(const QList<DockWidget> &shown, const QList<double> &widths);
    void layoutRow(const QList<DockWidget> &widgets, const QList<double> &widths,
                   DockRowLayout::Change change);
    void layoutTabs();
    double contentTop() const;
    double clampedScroll(double scroll) const;
    void frame();

    AppStore &m_store;
    QString m_display;
    double m_scale;
    DockActions *m_actions;

    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
    bool m_increaseContrast = false;

    bool m_hover = false;
    bool m_forward = true;
    std::optional<int> m_activeIndex;
    QString m_profileId;

    DockRowLayout m_layout;
    std::optional<double> m_nextResponse;
    QList<QRectF> m_tabs;
    // How far the tabs can scroll, when they are more than the dock's width holds, and how far
    // they are.
    double m_tabRoom = 0;
    double m_tabScroll = 0;
    double m_scroll = 0;

    std::optional<QImage> m_leaving;
    SpringValue m_transition { 1 };

    std::unique_ptr<DockPainter> m_painter;
    std::unique_ptr<DockGestures> m_gestures;
    std::unique_ptr<DockDrops> m_drops;
    std::unique_ptr<DockMenus> m_menus;
    TickDrawing *m_ticks;
    DockCells *m_cells;

    QTimer m_frameTimer;
    QElapsedTimer m_clock;
    qint64 m_lastFrame = 0;
};
