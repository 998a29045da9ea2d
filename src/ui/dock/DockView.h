#pragma once

#include "model/configuration/DockWidget.h"
#include "model/dock/DockMetrics.h"
#include "model/dock/DockRow.h"
#include "model/dock/RevealSpring.h"
#include "model/dock/TileDrag.h"
#include "platform/DockWindowSystem.h"
#include "platform/RunningApp.h"
#include "ui/dock/OnScreenPictures.h"
#include "ui/dock/TileBackdrop.h"
#include "ui/theme/Theme.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QTransform>
#include <QUuid>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <optional>
#include <vector>

class AppStore;
class DockActions;
class QMenu;
class StyledAppIcon;
class WidgetTile;

// The content of one dock window: the profile tabs (with two or more profiles) above the dock's
// surface, which holds the row: the tiles of the profile this display shows, the running apps at
// their place and the add button. Tiles grow under the pointer, reorder by dragging and carry
// their menus; a swipe across the dock switches its profile; files and widgets can be dropped on
// it. Everything is laid out in points at the dock's unscaled size and drawn at its scale.
//
// Each tile is the tile host's WidgetTile, kept hidden and drawn by this view through the
// dock's scale and the tile's magnification, so the tile keeps its own content and beat. A press
// on a control inside a tile (a meeting's "Join") is handed back to the tile through the same
// scale and magnification; a press anywhere else on it opens the widget.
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
    static constexpr double appIconSide = DockMetrics::appIconSide;
    static constexpr double appSpacing = DockMetrics::appSpacing;
    static constexpr double appPadding = DockMetrics::appPadding;
    static constexpr double pressedScale = 0.97;
    static constexpr double draggedScale = 1.05;
    // Pointer travel before a press on a tile becomes a drag, and before one becomes a swipe.
    static constexpr double dragThreshold = 10;
    static constexpr double swipeThreshold = 45;

    // actions: where the dock's requests go and whether a panel is open; the view makes its own
    // unconnected one without it.
    DockView(AppStore &store, const QString &display, double scale, DockActions *actions = nullptr,
             QWidget *parent = nullptr);
    ~DockView() override;

    const QString &display() const { return m_display; }
    double scale() const { return m_scale; }
    DockActions &actions() const { return *m_actions; }

    // The desktop's accessibility settings; the view follows those of its DockActions.
    void setAccessibility(bool reduceMotion, bool reduceTransparency, bool increaseContrast);
    bool reduceMotion() const { return m_reduceMotion; }

    // -- State the gestures keep --------------------------------------------------------------

    bool isHovered() const { return m_hover; }
    // The pointer along the row ("dockRow" space: the row's padded start is 0), while over it.
    std::optional<double> pointerX() const { return m_pointerX; }
    // A tile is being dragged, and until just after its release.
    bool isCarrying() const { return m_carrying; }
    const std::optional<TileDrag> &drag() const { return m_drag; }
    bool isForward() const { return m_forward; }

    // -- Derived values -------------------------------------------------------------------------

    Theme::SurfaceTreatment treatment() const;
    Theme::Surface surface() const;
    // How far the tile at a displayed position is drawn from its place while a tile is dragged.
    double shift(int index) const;
    // The centre of a tile in "dockRow" space; infinity for a widget the dock does not show.
    double centre(const QUuid &widget) const;
    std::optional<QUuid> firstApp() const;
    std::optional<QUuid> lastApp() const;
    // The magnification the pointer asks of a tile. The tile is drawn no larger than its
    // neighbours leave room for (see drawnTileFrame).
    double magnification(const QUuid &widget) const;
    // A tile's fill and border, by the configuration and the treatment.
    QColor tileColor() const;
    QColor tileBorderColor() const;
    double tileBorderWidth() const;

    // -- Geometry, in points of the unscaled view -----------------------------------------------

    // Where the row's "dockRow" origin lies in the view.
    QPointF rowOrigin() const;
    QRectF surfaceFrame() const;
    // The surface's rounded outline, and whether a rectangle lies wholly on it.
    QPainterPath surfaceShape() const;
    bool onSurface(const QRectF &frame) const;
    // A tile at rest; empty for a widget the dock does not show.
    QRectF tileFrame(const QUuid &widget) const;
    // Where a tile is drawn now: moved aside or lifted by a drag, pressed, and magnified about
    // the middle of its bottom edge into the room its neighbours leave; empty for a widget the
    // dock does not show.
    QRectF drawnTileFrame(const QUuid &widget) const;
    QRectF appFrame(int index) const;
    QRectF addButtonFrame() const;
    // Empty without a tab strip.
    QRectF tabFrame(int index) const;
    // From points of the view to the widget's own pixels, and back.
    QPointF toWidget(const QPointF &point) const;
    QPointF toView(const QPointF &position) const;
    // What the view draws on, in the widget's own pixels: the rounded surface and, while they
    // show, the profile tabs.
    QPainterPath outline() const;

    // -- Menus ----------------------------------------------------------------------------------

    std::unique_ptr<QMenu> tileMenu(const DockWidget &widget);
    std::unique_ptr<QMenu> dockMenu();

    // The hidden tile host of a widget the dock shows.
    WidgetTile *tile(const QUuid &widget) const;

Q_SIGNALS:
    // outline() may have changed.
    void outlineChanged();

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
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A value that glides to its target on a critically damped spring.
    struct Motion
    {
        RevealSpring spring;
        double response = 0.4;

        explicit Motion(double initial = 0);
        double value() const { return spring.value; }
        // Heads for the target; at once when not animated.
        void aim(double target, double response, bool animated);
        bool step(double dt);
        bool isMoving() const { return !spring.isAtRest() || spring.value != spring.target; }
    };

    struct Cell
    {
        WidgetTile *tile = nullptr;
        // The pointer's magnification, animated; drawn as `drawn`, which is fitted to the row.
        Motion magnification { 1 };
        double drawn = 1;
        Motion shift { 0 };
        Motion press { 1 };
        // What lies beneath and over the tile at rest.
        TileBackdrop backdrop;
    };

    struct AppCell
    {
        RunningApp app;
        std::unique_ptr<StyledAppIcon> icon;
        Motion press { 1 };
    };

    // What the pointer is over.
    struct Target
    {
        enum class Kind
        {
            none,
            tile,
            app,
            add,
            tab,
        };
        Kind kind = Kind::none;
        int index = -1;

        bool operator==(const Target &) const = default;
    };

    // The row as laid out from the configuration, in "dockRow" space.
    struct Row
    {
        QString profileId;
        QList<DockWidget> widgets;
        QList<double> widths;
        QList<QRectF> tiles;
        QList<QRectF> apps;
        QRectF add;
        DockRow::ClusterPlace place;
        double width = 0;
    };

    int indexOf(const QUuid &widget) const;
    void storeChanged();
    void widgetsChanged(const QSet<QUuid> &widgets);
    void runningAppsChanged();
    void syncTiles();
    void syncApps();
    void layoutRow();
    void layoutTabs();
    double viewWidth() const;
    double viewHeight() const;
    double contentTop() const;
    bool hasTabs() const;
    bool tabsVisible() const;
    double clampedScroll(double scroll) const;

    Target targetAt(const QPointF &point) const;
    void hoverAt(const QPointF &point);
    void setHoverTarget(const Target &target);
    void updateMagnification();
    void fitMagnification();
    void dragTile(int index, double translation);
    void endTileDrag();
    // A press on a control inside a tile, which the tile's view then acts on.
    bool pressControl(int index, const QPointF &point);
    void click(const Target &target);
    void activateApp(int index);
    void setPressed(const Target &target, bool pressed);
    void showTooltip(const QPointF &point, const QPoint &global);
    void dropFiles(const QList<QUrl> &urls, double rowX);

    void animate();
    void frame();
    void updateTile(const QUuid &widget);
    // Draws the tiles whose content changed since the last pass: straight on the window where
    // they rest alone, through Qt otherwise.
    void drawChangedTiles();
    // Draws the widget's pixels, which hold nothing but tiles at rest, straight on the dock's
    // window. Drawing into the picture of the window Qt keeps would first wait for the X server
    // to let go of the pixels sent there last (a round trip, which wakes the program twice more
    // on each tick of a seconds hand). False, drawing nothing, where the window takes no pictures
    // that way or the region holds more. What to put on the window joins `images`, sent at once.
    bool drawOnScreen(const QRect &pixels, QList<DockWindowSystem::PlacedImage> &images);
    // From the view's coordinates to the pixels of its window.
    QTransform windowDevice() const;
    // From a tile's resting frame (points of the view) to where it is drawn; without the press,
    // the place the tile keeps for the pointer while it is held down.
    QTransform tilePlacement(const QUuid &widget, const QRectF &frame, bool withPress) const;
    // What drawing a tile may touch, its shadow included.
    QRectF dirtyFrame(const QUuid &widget) const;
    QRectF dirtyFrameAt(int index) const;

    // A window that cannot be see-through: everything stands on solid grey.
    bool isOpaqueWindow() const;
    // The line around the dock's surface.
    QColor outlineColor() const;
    // The dock's own picture beneath its surface, when it shows one.
    std::optional<QImage> surfacePicture() const;
    // Draws the region when it holds nothing but tiles at rest, each alone in its pixels, whose
    // content changed (a clock's tick): their surroundings come from their backdrops, and only
    // the content is drawn. False, drawing nothing, otherwise.
    // device: from the view's coordinates, in which the painter draws, to the pixels of the
    // window (the same for every device the view draws on, so that the tiles' backdrops are kept).
    bool paintRestingTiles(QPainter &painter, const QRegion &dirty, const QTransform &device);
    // Draws a resting tile's backdrop again unless it was drawn for how the tile looks now.
    void prepareBackdrop(int index, const QRect &own, const QTransform &device,
                         const std::optional<QImage> &picture);
    // Prepares the backdrops of the tiles at rest that the region holds.
    void keepBackdrops(const QRegion &dirty, const QTransform &device);
    TileBackdrop::Look restingLook(int index, const QRect &pixels, const QTransform &toDevice,
                                   const std::optional<QImage> &picture) const;
    void paintTabs(QPainter &painter);
    void paintSurface(QPainter &painter, const QRectF &surface, const std::optional<QImage> &picture);
    void paintOutline(QPainter &painter, const QPainterPath &shape);
    void paintRow(QPainter &painter, const Row &row, double x, double opacity, const QRegion &dirty);
    void paintTile(QPainter &painter, const Row &row, int index, double x);
    void paintCard(QPainter &painter, const QRectF &frame);
    void paintBorder(QPainter &painter, const QRectF &frame);
    void paintContent(QPainter &painter, const Cell &cell, const QRectF &frame);
    void paintApps(QPainter &painter, const Row &row, double x);
    void paintAdd(QPainter &painter, const Row &row, double x);

    AppStore &m_store;
    QString m_display;
    double m_scale;
    DockActions *m_actions;

    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
    bool m_increaseContrast = false;

    bool m_hover = false;
    std::optional<double> m_pointerX;
    bool m_carrying = false;
    std::optional<TileDrag> m_drag;
    bool m_forward = true;
    std::optional<int> m_activeIndex;

    Row m_row;
    QHash<QUuid, Cell> m_cells;
    std::vector<AppCell> m_apps;
    QList<QRectF> m_tabs;
    double m_scroll = 0;

    // The row of the profile shown before the last change, leaving while the new one enters.
    std::optional<QImage> m_leaving;
    Motion m_transition { 1 };

    Target m_hovered;
    Target m_pressed;
    std::optional<QPointF> m_pressPoint;
    std::optional<QUuid> m_pressedWidget;
    Motion m_addPress { 1 };

    // Tiles changed since the last pass, and whether a pass is on its way.
    QList<QRect> m_changedTiles;
    bool m_drawPosted = false;
    // Drawn on the window but perhaps not into Qt's picture of it since, which an uncovered window
    // shows: drawn again there when the window is uncovered.
    QRegion m_behind;
    QPointer<QWindow> m_exposures;
    OnScreenPictures m_onScreen;

    QTimer m_frameTimer;
    QElapsedTimer m_clock;
    qint64 m_lastFrame = 0;
};
