#include "services/clipboard/ClipboardStore.h"
#include "support/TestStore.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/dock/PanelPresentation.h"
#include "ui/dock/SpringDriver.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/shell/WidgetPanelWindow.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The window's place and size on the screen, by the X server.
QRect panelPlaceOf(const QWidget &window)
{
    QProcess process;
    process.start(u"xwininfo"_s, { u"-id"_s, QString::number(window.winId()) });
    process.waitForFinished(20000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const auto number = [&](const QString &label) {
        return QRegularExpression(QRegularExpression::escape(label) + u":\\s+(-?\\d+)"_s)
            .match(out)
            .captured(1)
            .toInt();
    };
    return QRect(number(u"Absolute upper-left X"_s), number(u"Absolute upper-left Y"_s), number(u"Width"_s),
                 number(u"Height"_s));
}

// How far two pictures of one size are apart: the share of pixels whose colour differs by more
// than `threshold` in some channel, and the mean difference over all channels.
struct Difference
{
    double differing = 1;
    double mean = 255;
};

Difference compare(const QImage &a, const QImage &b, const QRect &ignored, int threshold)
{
    Difference result;
    if (a.size() != b.size() || a.isNull()) {
        return result;
    }
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    qint64 total = 0;
    qint64 pixels = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            if (ignored.contains(x, y)) {
                continue;
            }
            const int red = std::abs(qRed(l[x]) - qRed(r[x]));
            const int green = std::abs(qGreen(l[x]) - qGreen(r[x]));
            const int blue = std::abs(qBlue(l[x]) - qBlue(r[x]));
            total += red + green + blue;
            differing += std::max({ red, green, blue }) > threshold ? 1 : 0;
            ++pixels;
        }
    }
    result.differing = double(differing) / double(pixels);
    result.mean = double(total) / double(3 * pixels);
    return result;
}

// A widget of the kind in the store, as a dock tile hands it to the panel window.
DockWidget added(AppStore &store, const QString &kind)
{
    store.add(kind);
    return store.widgets().constLast();
}

// History switched on, with a copy of each kind but pictures.
void recordCopies(AppStore &store)
{
    DockConfiguration configuration = store.config();
    configuration.clipboardEnabled = true;
    store.setConfig(configuration);
    ClipboardStore &history = store.clipboard();
    history.record({ ClipboardEntry::Kind::file, u"/home/me/Reports/March.pdf"_s, std::nullopt });
    history.record({ ClipboardEntry::Kind::color, u"#FF8800"_s, std::nullopt });
    history.record({ ClipboardEntry::Kind::link, u"https://example.com/a/long/path"_s, std::nullopt });
    const std::optional<ClipboardEntry> text = history.record(
        { ClipboardEntry::Kind::text,
          u"Meeting notes\nfirst line of several, long enough to wrap onto a second line"_s, std::nullopt });
    history.toggleFavourite(text->id);
}

} // namespace

// The widget panel's window as the user meets it: on an X server with a window manager.
class WidgetPanelWindowX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-openbox.sh)");
        // The pointer stays out of the panels' way: no hover colours in the pictures.
        QCursor::setPos(QApplication::primaryScreen()->geometry().topLeft() + QPoint(2, 2));
    }

    void cleanup() { QApplication::setPalette(Theme::palette(ColorScheme::light)); }

    void aPresentedPanelLooksLikeItsRender_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dark");
        QTest::newRow("clock, light") << u"digitalClock"_s << false;
        QTest::newRow("clock, dark") << u"digitalClock"_s << true;
        QTest::newRow("calculator, light") << u"calculator"_s << false;
        QTest::newRow("to-dos, dark") << u"quickTodo"_s << true;
        QTest::newRow("studio, dark") << u"youtubeStudio"_s << true;
        QTest::newRow("water, light") << u"drinkWater"_s << false;
        QTest::newRow("clipboard history, light") << u"clipboard"_s << false;
        QTest::newRow("clipboard history, dark") << u"clipboard"_s << true;
    }

    void aPresentedPanelLooksLikeItsRender()
    {
        QFETCH(QString, kind);
        QFETCH(bool, dark);
        const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;

        QApplication::setPalette(Theme::palette(scheme));
        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = added(store, kind);
        QCOMPARE(widget.kind, kind);
        if (kind == u"clipboard"_s) {
            recordCopies(store);
        }

        WidgetPanelWindow window(store, widget);
        const QRect screen = window.screen()->availableGeometry();
        window.present(QPoint(screen.center().x(), screen.bottom() - 20), false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.presentation().driver().isRunning());
        QTRY_VERIFY(!window.presentation().driver().isRunning());
        // The last frame and any refit reach the server.
        QTest::qWait(300);

        // What the X server holds for the window, against the panel drawn offscreen at its size.
        const QImage live = window.screen()->grabWindow(window.winId()).toImage();
        const double density = window.devicePixelRatioF();
        WidgetPanel panel(widget.id, store, widget);
        const QImage render
            = captureOffscreen(panel, window.width(), window.height(), density, scheme, 50ms, true);
        QCOMPARE(live.size(), render.size());

        // The window's close button sits in the corner, over the panel's margin.
        const QRect closeButton(0, 0, int(std::ceil(26 * density)), int(std::ceil(26 * density)));
        const Difference difference = compare(live, render, closeButton, 48);
        if (difference.differing > 0.01 || difference.mean > 3) {
            live.save(QDir::temp().filePath(u"halvorn-live-panel.png"_s));
            render.save(QDir::temp().filePath(u"halvorn-rendered-panel.png"_s));
        }
        QVERIFY2(difference.differing <= 0.01 && difference.mean <= 3,
                 qPrintable(u"%1 % of the pixels differ, by %2 on average"_s
                                .arg(difference.differing * 100, 0, 'f', 2)
                                .arg(difference.mean, 0, 'f', 2)));
    }

    void growingContentMovesAwayFromTheDock_data()
    {
        QTest::addColumn<bool>("topDock");
        QTest::newRow("bottom dock: the bottom edge stays") << false;
        QTest::newRow("top dock: the top edge stays") << true;
    }

    void growingContentMovesAwayFromTheDock()
    {
        QFETCH(bool, topDock);

        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = added(store, u"quickTodo"_s);
        WidgetPanelWindow window(store, widget);
        const QRect screen = window.screen()->availableGeometry();
        const QPoint pointer(screen.center().x(), topDock ? screen.top() + 20 : screen.bottom() - 20);
        window.present(pointer, topDock);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.presentation().driver().isRunning());
        QTest::qWait(200);
        const QRect before = panelPlaceOf(window);

        // Each to-do adds a row: the panel grows.
        for (int i = 0; i < 6; ++i) {
            store.addTodo(u"Errand %1"_s.arg(i + 1));
        }
        QTRY_VERIFY(panelPlaceOf(window).height() > before.height() + 40);
        const QRect after = panelPlaceOf(window);
        QCOMPARE(after.x(), before.x());
        if (topDock) {
            QCOMPARE(after.top(), before.top());
        } else {
            // It grows upwards, clear of the dock below the pointer.
            QCOMPARE(after.bottom(), before.bottom());
            // The server counts pixels, the pointer is in points.
            QVERIFY(after.bottom() < pointer.y() * window.devicePixelRatioF());
        }
    }
};

QTEST_MAIN(WidgetPanelWindowX11Test)
#include "WidgetPanelWindowX11Test.moc"
