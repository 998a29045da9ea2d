#include "model/catalog/Catalog.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/Persistence.h"
#include "model/configuration/WidgetOption.h"
#include "model/dock/DockMetrics.h"
#include "support/Files.h"
#include "support/RunningDock.h"
#include "support/TemporaryHome.h"
#include "support/XTools.h"

#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using XTools::run;
using XTools::windowNamed;

void rowTool(const QStringList &arguments)
{
    run(u"xdotool"_s, arguments);
}

void rowPointAt(const QPoint &point)
{
    rowTool({ u"mousemove"_s, QString::number(point.x()), QString::number(point.y()) });
}

// Moves the pointer there from where it is in small steps, as a hand would, with the button as
// it is.
void rowGlide(const QPoint &from, const QPoint &to, int steps = 10, int pause = 30)
{
    for (int step = 1; step <= steps; ++step) {
        rowPointAt(from + (to - from) * step / steps);
        QTest::qWait(pause);
    }
}

// Colours the tiles are told apart by: each is a colour picker's rowSwatch.
const QColor rowMagenta(255, 0, 255);
const QColor rowGreen(0, 255, 0);
const QColor rowYellow(255, 255, 0);

DockWidget rowSwatch(const QColor &colour)
{
    return DockWidget { QUuid::createUuid(),
                        u"colorPicker"_s,
                        {},
                        { { WidgetOption::hex, colour.name(QColor::HexRgb).toUpper() } } };
}

QImage rowGrab(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Where a colour is shown inside an area of the screen; empty when it is not.
QRect swatchIn(const QImage &image, const QPoint &origin, const QColor &colour)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (std::abs(qRed(line[x]) - colour.red()) + std::abs(qGreen(line[x]) - colour.green())
                    + std::abs(qBlue(line[x]) - colour.blue())
                < 24) {
                found |= QRect(x, y, 1, 1);
            }
        }
    }
    return found.translated(origin);
}

QRect swatchIn(const QRect &area, const QColor &colour)
{
    return swatchIn(rowGrab(area), area.topLeft(), colour);
}

// The left or right edges of a colour's swatch in each picture of an area taken for a while.
QList<int> edgesOver(const QRect &area, const QColor &colour, int milliseconds, bool left = false)
{
    QList<int> edges;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        const QRect found = swatchIn(area, colour);
        if (!found.isEmpty()) {
            edges.append(left ? found.left() : found.right());
        }
        QTest::qWait(5);
    }
    return edges;
}

// Whether two places of a swatch's edge are the same but for the pixel its antialiasing falls on.
bool samePlace(int a, int b)
{
    return std::abs(a - b) <= 1;
}

// How many different places strictly between two a swatch was seen at.
int placesBetween(const QList<int> &edges, int from, int to)
{
    const auto [low, high] = std::minmax(from, to);
    QSet<int> between;
    for (const int edge : edges) {
        if (edge > low + 2 && edge < high - 2) {
            between.insert(edge);
        }
    }
    return int(between.size());
}

// Whether a tool tip of the program shows.
bool rowToolTipShown()
{
    const QStringList windows
        = run(u"xdotool"_s, { u"search"_s, u"--onlyvisible"_s, u"--class"_s, u"halvorn"_s })
              .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &window : windows) {
        if (run(u"xprop"_s, { u"-id"_s, window, u"_NET_WM_WINDOW_TYPE"_s })
                .contains(u"_NET_WM_WINDOW_TYPE_TOOLTIP"_s)) {
            return true;
        }
    }
    return false;
}

// The program with a dock of its own, from a configuration written before it starts.
struct RowProgram
{
    QTemporaryDir home;
    std::unique_ptr<RunningDock> halvorn;
    QRect dock;

    QString configPath() const { return home.filePath(u"data/Halvorn/config.json"_s); }

    bool start(DockConfiguration configuration)
    {
        const QProcessEnvironment environment = temporaryHomeEnvironment(home.path());
        if (environment.isEmpty()) {
            return false;
        }
        configuration.onboardingComplete = true;
        Persistence::save(configuration, configPath());
        halvorn = std::make_unique<RunningDock>(environment);
        if (!halvorn->started()) {
            return false;
        }
        dock = RunningDock::settledWindow();
        return !dock.isEmpty();
    }

    QJsonObject saved() const { return QJsonDocument::fromJson(readFile(configPath())).object(); }

    QList<QUuid> savedOrder() const
    {
        QList<QUuid> ids;
        for (const QJsonValue &widget :
             saved().value(u"profiles"_s).toArray().at(0).toObject().value(u"widgets"_s).toArray()) {
            ids.append(QUuid::fromString(widget.toObject().value(u"id"_s).toString()));
        }
        return ids;
    }
};

// A dock at the left of the bottom edge, always shown.
DockConfiguration rowLeftDock(const QList<DockWidget> &widgets)
{
    DockConfiguration configuration;
    configuration.alignment = u"left"_s;
    configuration.edgeGap = 0;
    configuration.profiles[0].widgets = widgets;
    return configuration;
}

// Opens a tile's menu and picks its item at a place (separators skipped) with the keyboard,
// the pointer moved off the dock in between.
void pickFromTileMenu(const QPoint &tile, int item)
{
    rowPointAt(tile);
    rowTool({ u"click"_s, u"3"_s });
    QTRY_VERIFY_WITH_TIMEOUT(!XTools::shownMenu().isEmpty(), 10000);
    rowPointAt(QPoint(1200, 40));
    for (int step = 0; step <= item; ++step) {
        rowTool({ u"key"_s, u"Down"_s });
    }
    rowTool({ u"key"_s, u"Return"_s });
}

// A window of another program's that starts a drag of a file when pressed, offering a copy, a
// move and a link as a file manager does, and keeps what the drop took. It lets the button go
// itself once the pointer has arrived and the target has answered with what it would take, so a
// drop never races the target's answer on a busy machine.
class FileDragSource : public QWidget
{
public:
    explicit FileDragSource(const QString &file)
        : m_file(file)
    {
        setWindowTitle(u"Drag Source"_s);
        resize(160, 120);
    }

    std::optional<Qt::DropAction> taken;
    // Whether the pointer has been carried to where the drop goes.
    std::function<bool()> arrived = [] { return true; };

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        mime->setUrls({ QUrl::fromLocalFile(m_file) });
        drag->setMimeData(mime);
        // Held by the handlers, which the drag keeps after this function returns.
        struct Progress
        {
            Qt::DropAction offered = Qt::IgnoreAction;
            QElapsedTimer waited;
        };
        const auto progress = std::make_shared<Progress>();
        connect(drag, &QDrag::actionChanged, this,
                [progress](Qt::DropAction action) { progress->offered = action; });
        // Without an answer the button goes after a while all the same, so that a target that
        // never answers fails the test instead of holding the pointer.
        auto *release = new QTimer(drag);
        connect(release, &QTimer::timeout, this, [this, release, progress] {
            QElapsedTimer &waited = progress->waited;
            if (!arrived()) {
                return;
            }
            if (!waited.isValid()) {
                waited.start();
            }
            if (progress->offered != Qt::IgnoreAction || waited.hasExpired(20000)) {
                release->stop();
                QProcess::startDetached(u"xdotool"_s, { u"mouseup"_s, u"1"_s });
                return;
            }
            // A drag that began after the pointer had stopped has not told the target yet: it
            // does so on the next motion.
            if (waited.elapsed() / 50 % 10 == 0) {
                m_nudge = -m_nudge;
                QProcess::startDetached(u"xdotool"_s,
                                        { u"mousemove_relative"_s, u"--"_s, QString::number(m_nudge), u"0"_s });
            }
        });
        release->start(50);
        taken = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    }

private:
    QString m_file;
    int m_nudge = 1;
};

// Runs one xdotool chain (commands, "sleep" among them) without waiting for it: the drag it
// drives runs in this program's event loop meanwhile.
class PointerScript
{
public:
    explicit PointerScript(const QStringList &commands) { m_process.start(u"xdotool"_s, commands); }
    ~PointerScript() { m_process.waitForFinished(20000); }
    PointerScript(const PointerScript &) = delete;
    PointerScript &operator=(const PointerScript &) = delete;

    bool isDone() const { return m_process.state() == QProcess::NotRunning; }

private:
    QProcess m_process;
};

// Pressed at one point and carried to another in small steps; the drag source lets go.
QStringList dragScript(const QPoint &from, const QPoint &to)
{
    QStringList commands { u"mousemove"_s,
                           QString::number(from.x()),
                           QString::number(from.y()),
                           u"sleep"_s,
                           u"0.3"_s,
                           u"mousedown"_s,
                           u"1"_s };
    constexpr int steps = 20;
    for (int step = 1; step <= steps; ++step) {
        const QPoint at = from + (to - from) * step / steps;
        commands << u"sleep"_s << u"0.05"_s << u"mousemove"_s << QString::number(at.x())
                 << QString::number(at.y());
    }
    commands << u"sleep"_s << u"0.5"_s << u"mousemove"_s << QString::number(to.x() + 1)
             << QString::number(to.y());
    return commands;
}

} // namespace

// The whole program on a virtual X server with a window manager, a dock of its own for each case,
// driven with the pointer and the keyboard as a user would.
class DockRowX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under an X server"); }

    // Pressed on its background, a floating dock follows the pointer and stays where it is let go.
    void aFloatingDockIsDraggedByItsBackground()
    {
        DockConfiguration configuration = rowLeftDock({ rowSwatch(rowMagenta) });
        configuration.layout = DockLayout::floating;
        RowProgram program;
        QVERIFY(program.start(configuration));
        const QRect dock = program.dock;
        const QRect tile = swatchIn(dock, rowMagenta);
        QVERIFY(!tile.isEmpty());

        // In the row's padding, left of the tile.
        const QPoint from(tile.center().x() - int(Catalog::find(u"colorPicker"_s).width / 2) - 5,
                          tile.center().y());
        QVERIFY(from.x() > dock.left());
        const QPoint travel(120, -160);
        rowPointAt(from);
        rowTool({ u"mousedown"_s, u"1"_s });
        rowGlide(from, from + travel);
        rowTool({ u"mouseup"_s, u"1"_s });

        QTRY_COMPARE_WITH_TIMEOUT(windowNamed(u"Halvorn Dock"_s).topLeft(), dock.topLeft() + travel, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!program.saved().value(u"floatingPositions"_s).toObject().isEmpty(), 10000);
    }

    // A menu of a dock that reveals itself at the edge is use of the dock: with the pointer resting
    // on the menu the dock stays as long as the menu does, and goes once it has closed.
    void aRevealedDockStaysWhileItsMenuIsOpen()
    {
        DockConfiguration configuration = rowLeftDock({ rowSwatch(rowMagenta) });
        configuration.layout = DockLayout::revealBottom;
        // At the bottom edge when the program starts: the dock comes into view.
        rowPointAt(QPoint(640, 799));
        RowProgram program;
        QVERIFY(program.start(configuration));
        const QRect tile = swatchIn(program.dock, rowMagenta);
        QVERIFY(!tile.isEmpty());

        rowPointAt(tile.center());
        rowTool({ u"click"_s, u"3"_s });
        QRect menu;
        QTRY_VERIFY_WITH_TIMEOUT(!(menu = XTools::shownMenu()).isEmpty(), 10000);
        // On its first item, away from the dock.
        const QPoint onMenu(menu.center().x(), menu.top() + 8);
        QVERIFY(onMenu.y() < program.dock.top() - 20);
        rowGlide(tile.center(), onMenu);
        QTest::qWait(3000);
        QVERIFY(!XTools::shownMenu().isEmpty());
        QVERIFY(!windowNamed(u"Halvorn Dock"_s).isEmpty());

        rowTool({ u"key"_s, u"Escape"_s });
        QTRY_VERIFY_WITH_TIMEOUT(XTools::shownMenu().isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(windowNamed(u"Halvorn Dock"_s).isEmpty(), 5000);
    }

    // A tile and the add button show their names although the dock never takes the focus.
    void toolTipsShowOnTheDock()
    {
        RowProgram program;
        QVERIFY(program.start(rowLeftDock({ rowSwatch(rowMagenta) })));
        const QRect tile = swatchIn(program.dock, rowMagenta);
        QVERIFY(!tile.isEmpty());
        QVERIFY(!rowToolTipShown());

        rowPointAt(tile.center() + QPoint(-2, 0));
        rowPointAt(tile.center());
        QTRY_VERIFY_WITH_TIMEOUT(rowToolTipShown(), 5000);
        rowPointAt(QPoint(640, 200));
        QTRY_VERIFY_WITH_TIMEOUT(!rowToolTipShown(), 5000);

        // The add button stands one spacing after the tile.
        const QPoint add(tile.center().x() + int(Catalog::find(u"colorPicker"_s).width / 2) + 7 + 14,
                         tile.center().y());
        rowPointAt(add + QPoint(-2, 0));
        rowPointAt(add);
        QTRY_VERIFY_WITH_TIMEOUT(rowToolTipShown(), 5000);
    }

    // Moved or removed from its menu, the tiles glide: pictures of the screen taken meanwhile show
    // a tile between its old and new places, at more than one place.
    void tilesMovedOrRemovedFromTheirMenuGlide()
    {
        const QList<DockWidget> widgets { rowSwatch(rowMagenta), rowSwatch(rowGreen), rowSwatch(rowYellow) };
        RowProgram program;
        QVERIFY(program.start(rowLeftDock(widgets)));
        const QRect dock = program.dock.adjusted(0, -20, 200, 0);
        const QRect first = swatchIn(dock, rowMagenta);
        const QRect second = swatchIn(dock, rowGreen);
        const QRect third = swatchIn(dock, rowYellow);
        QVERIFY(!first.isEmpty() && !second.isEmpty() && !third.isEmpty());

        // "Move Right": the first tile trades places with the second.
        pickFromTileMenu(first.center(), 3);
        const QList<int> moved = edgesOver(dock, rowMagenta, 1500);
        QVERIFY2(placesBetween(moved, first.right(), second.right()) >= 2,
                 qPrintable(u"right edges seen: "_s + QString::number(moved.size())));
        QTRY_VERIFY_WITH_TIMEOUT(samePlace(swatchIn(dock, rowMagenta).right(), second.right()), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(program.savedOrder(),
                                  (QList<QUuid> { widgets.at(1).id, widgets.at(0).id, widgets.at(2).id }),
                                  10000);

        // "Remove Widget" on the tile now first: the others close up.
        pickFromTileMenu(first.center(), 4);
        const QList<int> closing = edgesOver(dock, rowYellow, 1500);
        QVERIFY2(placesBetween(closing, third.right(), second.right()) >= 2,
                 qPrintable(u"right edges seen: "_s + QString::number(closing.size())));
        QTRY_VERIFY_WITH_TIMEOUT(samePlace(swatchIn(dock, rowYellow).right(), second.right()), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(program.savedOrder(), (QList<QUuid> { widgets.at(0).id, widgets.at(2).id }),
                                  10000);
    }

    // A file dragged from another program onto a folder tile is copied there, and the source is
    // told it was a copy, so the original stays where it is, although the source proposed a move.
    void aFileDraggedFromAnotherProgramIsCopied()
    {
        QTemporaryDir files;
        const QString folder = files.filePath(u"Inbox"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString file = files.filePath(u"Report.txt"_s);
        QVERIFY(writeFile(file, "figures"));
        RowProgram program;
        QVERIFY(program.start(rowLeftDock(
            { DockWidget { QUuid::createUuid(), u"folderLauncher"_s, {}, { { u"path"_s, folder } } } })));

        FileDragSource source(file);
        source.move(600, 200);
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source));
        QTRY_VERIFY_WITH_TIMEOUT(!windowNamed(u"Drag Source"_s).isEmpty(), 10000);
        const QPoint from = windowNamed(u"Drag Source"_s).center();
        // The folder's tile stands first on the dock, at its left.
        const QPoint tile = program.dock.topLeft()
            + QPoint(int(DockMetrics::rowPadding + Catalog::find(u"folderLauncher"_s).width / 2),
                     int(DockMetrics::rowPadding + DockMetrics::tileHeight / 2));

        PointerScript script(dragScript(from, tile));
        source.arrived = [&script] { return script.isDone(); };
        QTRY_VERIFY_WITH_TIMEOUT(source.taken.has_value(), 40000);
        QTRY_VERIFY_WITH_TIMEOUT(script.isDone(), 20000);
        QCOMPARE(int(*source.taken), int(Qt::CopyAction));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(folder).filePath(u"Report.txt"_s)), 10000);
        QVERIFY(QFile::exists(file));
    }

    // A card of the library carried between two tiles moves no tile; let go there, a copy joins
    // the active profile at its end.
    void aCardDroppedBetweenTwoTilesJoinsAtTheEnd()
    {
        const QList<DockWidget> widgets { rowSwatch(rowMagenta), rowSwatch(rowGreen) };
        RowProgram program;
        QVERIFY(program.start(rowLeftDock(widgets)));
        const QRect dock = program.dock.adjusted(0, -20, 200, 0);
        const QRect first = swatchIn(dock, rowMagenta);
        const QRect second = swatchIn(dock, rowGreen);
        QVERIFY(!first.isEmpty() && !second.isEmpty());

        // The add button, one spacing after the second tile, opens the library.
        const double width = Catalog::find(u"colorPicker"_s).width;
        rowPointAt(QPoint(second.center().x() + int(width / 2) + 7 + 14, second.center().y()));
        rowTool({ u"click"_s, u"1"_s });
        QRect library;
        QTRY_VERIFY_WITH_TIMEOUT(!(library = windowNamed(u"Widgets"_s)).isEmpty(), 10000);
        QTest::qWait(500);
        library = windowNamed(u"Widgets"_s);
        // The search leaves the colour picker's card first in the grid: right of the 196-point
        // sidebar and its divider, below the header.
        rowPointAt(library.topLeft() + QPoint(100, 14 + 14));
        rowTool({ u"click"_s, u"1"_s });
        rowTool({ u"type"_s, u"--delay"_s, u"50"_s, u"Color Picker"_s });
        QTest::qWait(500);
        const QPoint card = library.topLeft() + QPoint(196 + 1 + 18 + int(width / 2), 18 + 22 + 16 + 32);

        rowPointAt(card);
        rowTool({ u"mousedown"_s, u"1"_s });
        QTest::qWait(300);
        rowGlide(card, card + QPoint(30, 30));
        // Just right of the first tile's middle; its picture under the pointer leaves the second
        // tile in view.
        const QPoint between(first.center().x() + 5, first.center().y());
        rowGlide(card + QPoint(30, 30), between + QPoint(0, -120), 8, 100);
        // Watched from before the card comes over the row: the second tile never moves aside.
        PointerScript over({ u"mousemove"_s, QString::number(between.x()), QString::number(between.y() - 10),
                             u"sleep"_s, u"0.1"_s, u"mousemove"_s, QString::number(between.x()),
                             QString::number(between.y()) });
        const QList<int> carried = edgesOver(dock, rowGreen, 1500, true);
        QTRY_VERIFY_WITH_TIMEOUT(over.isDone(), 10000);
        const int room = int(width) + 7;
        QVERIFY(!carried.isEmpty());
        QCOMPARE(placesBetween(carried, second.left(), second.left() + room), 0);
        QVERIFY(samePlace(swatchIn(dock, rowGreen).left(), second.left()));
        rowPointAt(between + QPoint(2, 0));
        QTest::qWait(300);
        rowTool({ u"mouseup"_s, u"1"_s });

        QTRY_COMPARE_WITH_TIMEOUT(program.savedOrder().size(), 3, 10000);
        const QList<QUuid> order = program.savedOrder();
        QCOMPARE(order.at(0), widgets.at(0).id);
        QCOMPARE(order.at(1), widgets.at(1).id);
        QVERIFY(samePlace(swatchIn(dock, rowGreen).left(), second.left()));
    }
};

QTEST_MAIN(DockRowX11Test)
#include "DockRowX11Test.moc"
