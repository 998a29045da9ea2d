#include "model/shell/WidgetPanelPlacement.h"
#include "services/clipboard/ClipboardStore.h"
#include "support/TestStore.h"
#include "support/XTools.h"
#include "ui/diagnostics/OffscreenCapture.h"
#include "ui/dock/PanelPresentation.h"
#include "ui/dock/SpringDriver.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/ConverterSection.h"
#include "ui/panels/sections/CurrencyConverterPanel.h"
#include "ui/panels/sections/FittedAmount.h"
#include "ui/shell/DialogFilePicker.h"
#include "ui/shell/WidgetPanelWindow.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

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

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Another program's window, mapped until this goes.
class ForeignWindow
{
public:
    ForeignWindow(const QString &title, const QStringList &arguments)
        : m_title(title)
    {
        m_process.start(QStringLiteral(HALVORN_X11_TEST_WINDOW),
                        QStringList { u"--title"_s, title } + arguments);
    }
    ~ForeignWindow()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    bool shown() const
    {
        return !xdotool({ u"search"_s, u"--onlyvisible"_s, u"--name"_s, m_title }).trimmed().isEmpty();
    }

private:
    QString m_title;
    QProcess m_process;
};

// A click with the first button at a point of the screen, in the server's pixels.
void clickAt(const QPoint &point)
{
    xdotool({ u"mousemove"_s, QString::number(point.x()), QString::number(point.y()), u"click"_s, u"1"_s });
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

// The windows the window manager lists, bottom to top.
QList<WId> stackingOrder()
{
    QProcess process;
    process.start(u"xprop"_s, { u"-root"_s, u"_NET_CLIENT_LIST_STACKING"_s });
    process.waitForFinished(20000);
    QList<WId> windows;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    for (const QRegularExpressionMatch &match : QRegularExpression(u"0x[0-9a-f]+"_s).globalMatch(out)) {
        windows.append(WId(match.captured().toULongLong(nullptr, 16)));
    }
    return windows;
}

// The dialog the program shows, once it is mapped.
QDialog *shownDialog()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

// The widget panel's window as the user meets it: on an X server with a window manager.
class WidgetPanelWindowX11Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == u"xcb"_s, "run on X11 (tests/support/with-x.sh)");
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

    // The panel lasts while the user works in another window, so that a key copied there, a
    // sign-in in the browser or a file dragged from the file manager reaches it; Escape and its
    // close button end it.
    void thePanelGoesOnlyWhenClosed_data()
    {
        QTest::addColumn<QString>("turn");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape") << u"escape"_s << true;
        QTest::newRow("its close button") << u"close button"_s << true;
        QTest::newRow("a click on another window") << u"window"_s << false;
        QTest::newRow("a click on the desktop") << u"desktop"_s << false;
        QTest::newRow("another program opening a window") << u"new window"_s << false;
    }

    void thePanelGoesOnlyWhenClosed()
    {
        QFETCH(QString, turn);
        QFETCH(bool, closes);
        const QRect screen = QApplication::primaryScreen()->geometry();
        const double ratio = QApplication::primaryScreen()->devicePixelRatio();
        const QSize pixels = (QSizeF(screen.size()) * ratio).toSize();
        // A desktop under every window, as a file manager draws one, and a window in the top
        // left corner, both clear of the panel in the middle of the screen.
        ForeignWindow desktop(
            u"Desktop"_s,
            { u"--type"_s, u"desktop"_s, u"--size"_s, u"%1x%2"_s.arg(pixels.width()).arg(pixels.height()) });
        ForeignWindow other(u"Other Program"_s, { u"--size"_s, u"200x150"_s });
        QTRY_VERIFY_WITH_TIMEOUT(desktop.shown() && other.shown(), 10000);

        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = added(store, u"calculator"_s);
        WidgetPanelWindow window(store, widget);
        window.present(screen.center(), false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isActiveWindow());
        QTRY_VERIFY(!window.presentation().driver().isRunning());

        std::unique_ptr<ForeignWindow> browser;
        if (turn == u"escape") {
            xdotool({ u"key"_s, u"Escape"_s });
        } else if (turn == u"close button") {
            // In the panel's top left corner; the server counts pixels.
            clickAt(window.mapToGlobal(QPoint(13, 13)) * ratio);
        } else if (turn == u"window") {
            clickAt(XTools::windowNamed(u"Other Program"_s).center());
        } else if (turn == u"desktop") {
            clickAt(QPoint(pixels.width() - 20, pixels.height() - 20));
        } else {
            // As a browser does when it opens a page: a window of its own, given the keyboard.
            browser = std::make_unique<ForeignWindow>(u"Browser"_s, QStringList { u"--size"_s, u"300x200"_s });
            QTRY_VERIFY_WITH_TIMEOUT(browser->shown(), 10000);
        }
        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
            return;
        }
        if (turn != u"desktop") {
            QTRY_VERIFY_WITH_TIMEOUT(!window.isActiveWindow(), 5000);
        }
        QTest::qWait(500);
        QVERIFY(window.isVisible());
        // Back in it, the keyboard works as before.
        window.activateWindow();
        QTRY_VERIFY(window.isActiveWindow());
        xdotool({ u"key"_s, u"Escape"_s });
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
    }

    // Typing right after the click goes into the panel's first field; where there is none, a
    // Space presses no button (the settings button would open the editor, and the keys after it
    // would rename the widget there).
    void typingRightAfterOpeningGoesToItsField_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::newRow("to-dos") << u"quickTodo"_s << u"What needs doing?"_s;
        QTest::newRow("weather") << u"weatherCurrent"_s << u"City, e.g. Chicago"_s;
        QTest::newRow("clock, no field") << u"digitalClock"_s << QString();
    }

    void typingRightAfterOpeningGoesToItsField()
    {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = added(store, kind);
        WidgetPanelWindow window(store, widget);
        QSignalSpy edits(&window.panel(), &WidgetPanel::editRequested);
        window.present(QApplication::primaryScreen()->geometry().center(), false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isActiveWindow());
        QTRY_VERIFY(!window.presentation().driver().isRunning());

        xdotool({ u"type"_s, u"--delay"_s, u"30"_s, u"Buy milk"_s });
        QTest::qWait(300);
        QCOMPARE(edits.count(), 0);
        QVERIFY(window.isVisible());
        if (!field.isEmpty()) {
            const QList<QLineEdit *> fields = window.findChildren<QLineEdit *>();
            const auto typed = std::find_if(fields.begin(), fields.end(),
                                            [&](const QLineEdit *each) { return each->placeholderText() == field; });
            QVERIFY(typed != fields.end());
            QTRY_COMPARE((*typed)->text(), u"Buy milk"_s);
        }
    }

    // A chooser the panel opens takes the keyboard without closing it, so the choice has
    // somewhere to go; then the panel has the keyboard again.
    void aChooserOfThePanelKeepsItOpen()
    {
        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = added(store, u"calculator"_s);
        WidgetPanelWindow window(store, widget);
        window.present(window.screen()->geometry().center(), false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isActiveWindow());

        auto *chooser = new QFileDialog(&window);
        chooser->setOption(QFileDialog::DontUseNativeDialog);
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->open();
        QVERIFY(QTest::qWaitForWindowActive(chooser));
        QTest::qWait(200);
        QVERIFY(window.isVisible());
        chooser->close();
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(window.isVisible());
        // The keyboard is back: Escape closes the panel again.
        xdotool({ u"key"_s, u"Escape"_s });
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 5000);
    }

    // The window has no title bar: the panel's top area, above the divider, moves it as a title
    // bar would, and it stays where it is let go; a press below the divider leaves it in place.
    void thePanelMovesByItsTopArea_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("moves");
        QTest::newRow("the title") << u"title"_s << true;
        QTest::newRow("the margin above it") << u"margin"_s << true;
        QTest::newRow("the section below the divider") << u"section"_s << false;
    }

    void thePanelMovesByItsTopArea()
    {
        QFETCH(QString, where);
        QFETCH(bool, moves);
        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = added(store, u"digitalClock"_s);
        WidgetPanelWindow window(store, widget);
        window.present(window.screen()->geometry().center(), false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.presentation().driver().isRunning());
        QTest::qWait(200);
        const QRect before = XTools::placeOf(window.winId());

        const int divider = window.panel().topAreaBottom();
        const int middle = int(WidgetPanel::panelWidth / 2);
        const QPoint inPanel = where == u"title"_s ? QPoint(middle, (int(WidgetPanel::margin) + divider) / 2)
            : where == u"margin"_s                 ? QPoint(middle, 6)
                                                   : QPoint(middle, divider + 30);
        // The server counts pixels.
        const double ratio = window.devicePixelRatioF();
        const QPoint from = (QPointF(window.mapToGlobal(inPanel)) * ratio).toPoint();
        const QPoint travel(-120, -90);
        xdotool(
            { u"mousemove"_s, QString::number(from.x()), QString::number(from.y()), u"mousedown"_s, u"1"_s });
        // The press has reached the window before the hand moves.
        QTest::qWait(200);
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + travel * step / 10;
            xdotool({ u"mousemove"_s, QString::number(at.x()), QString::number(at.y()) });
            QTest::qWait(30);
        }
        xdotool({ u"mouseup"_s, u"1"_s });
        if (moves) {
            QTRY_COMPARE(XTools::placeOf(window.winId()).topLeft(), before.topLeft() + travel);
        } else {
            QTest::qWait(500);
            QCOMPARE(XTools::placeOf(window.winId()).topLeft(), before.topLeft());
        }
        QVERIFY(window.isVisible());
    }

    // However little room the screen leaves, the panel stays on it: its content scrolls.
    void aPanelFitsOnTheScreen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("quick toggles") << u"systemQuickToggles"_s;
        QTest::newRow("clipboard history") << u"clipboard"_s;
    }

    void aPanelFitsOnTheScreen()
    {
        QFETCH(QString, kind);
        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = added(store, kind);
        if (kind == u"clipboard"_s) {
            recordCopies(store);
        }
        WidgetPanelWindow window(store, widget);
        const QRect screen = window.screen()->availableGeometry();
        window.present(QPoint(screen.center().x(), screen.bottom() - 20), false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.presentation().driver().isRunning());
        QTest::qWait(200);
        // The server's pixels against the screen's.
        const double ratio = window.devicePixelRatioF();
        const QRect pixels(screen.topLeft(), (QSizeF(screen.size()) * ratio).toSize());
        const QRect place = XTools::placeOf(window.winId());
        QVERIFY2(pixels.contains(place),
                 qPrintable(u"the panel stands at %1,%2 %3x%4 on a screen of %5x%6"_s.arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())
                                .arg(pixels.width())
                                .arg(pixels.height())));
        // Nothing is squeezed below what it needs: the content scrolls instead.
        QVERIFY2(window.panel().height() >= window.panel().minimumSizeHint().height(),
                 qPrintable(u"the content is %1 points tall of the %2 it needs"_s.arg(window.panel().height())
                                .arg(window.panel().minimumSizeHint().height())));
    }

    // Text that wraps at the panel's width is as tall as its lines: the panel is fitted to it
    // and does not scroll.
    void wrappedContentFitsWithoutScrolling()
    {
        // Where amounts are written in groups of digits, which they break between.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = added(store, u"converter"_s);
        WidgetPanelWindow window(store, widget);
        const QRect screen = window.screen()->availableGeometry();
        window.present(QPoint(screen.center().x(), screen.bottom() - 20), false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *section = qobject_cast<ConverterSection *>(window.panel().content());
        QVERIFY(section);
        section->groupBox()->setCurrentText(u"Currency"_s);
        CurrencyConverterPanel *currency = section->currencyPanel();
        QVERIFY(currency);
        currency->setQuote(u"USD"_s);
        currency->setAmount(u"-1e40"_s);
        currency->refresh();
        QTRY_VERIFY(currency->convertedLine()->isVisible());
        const QScrollArea *scroll = window.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_COMPARE(window.panel().height(), window.panel().heightForWidth(window.panel().width()));
        QTRY_VERIFY2(
            scroll->viewport()->height() >= window.panel().height(),
            qPrintable(u"%1 of %2"_s.arg(scroll->viewport()->height()).arg(window.panel().height())));
    }

    void theContentGrowsInAsItStands_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("Time & Date") << u"digitalClock"_s;
        QTest::newRow("CPU") << u"cpu"_s;
    }

    // What grows in is the content as it stands at rest: the picture taken while the panel grows
    // is the content laid out, with no scroll bar its first layout would have shown.
    void theContentGrowsInAsItStands()
    {
        QFETCH(QString, kind);
        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = added(store, kind);
        WidgetPanelWindow window(store, widget);
        const QRect screen = window.screen()->availableGeometry();
        window.present(QPoint(screen.center().x(), screen.bottom() - 20), false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.presentation().driver().isRunning());
        const QPixmap grown = window.presentation().picture();
        QVERIFY(!grown.isNull());
        QWidget *content = window.presentation().content();
        const QImage atRest = content->grab().toImage();
        QCOMPARE(grown.size(), atRest.size());
        // The strip along the right edge, where a scroll bar would stand, and where no reading
        // changes between the two pictures.
        const int strip = int(std::ceil(24 * grown.devicePixelRatio()));
        const QRect edge(atRest.width() - strip, 0, strip, atRest.height());
        QCOMPARE(grown.toImage().convertToFormat(atRest.format()).copy(edge), atRest.copy(edge));
        const QScrollArea *scroll = window.findChild<QScrollArea *>();
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
    }

    // Above a bottom dock the panel stands with its bottom edge 65 points above the pointer and
    // its middle on it, measured on the window the server holds, for pointers at any pixel: at
    // two pixels per point the pointer rests between whole points on every other pixel.
    void thePanelStandsAboveThePointer_data()
    {
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("centre of the screen") << QPointF(0, 0);
        QTest::newRow("odd point") << QPointF(-77, 41);
        QTest::newRow("near the bottom") << QPointF(13, 260);
        QTest::newRow("between points") << QPointF(0.5, 0.5);
        QTest::newRow("between points, odd") << QPointF(-76.5, 41.5);
    }

    void thePanelStandsAboveThePointer()
    {
        QFETCH(QPointF, offset);

        TestStore test;
        AppStore &store = test.create();
        const DockWidget widget = added(store, u"calculator"_s);
        WidgetPanelWindow window(store, widget);
        // The server counts pixels, the screen is in points.
        const double scale = window.screen()->devicePixelRatio();
        if (offset.x() * scale != std::round(offset.x() * scale)) {
            QSKIP("A pointer between pixels is not there to point at.");
        }
        const QRect screen = window.screen()->availableGeometry();
        const QPointF pointer = QPointF(screen.center()) + offset;
        window.present(pointer, false, true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!window.presentation().driver().isRunning());
        QTest::qWait(200);
        const QRect place = XTools::placeOf(window.winId());
        QCOMPARE(place.width(), int(std::lround(WidgetPanelPlacement::width * scale)));
        QCOMPARE(place.x() + place.width() / 2.0, pointer.x() * scale);
        QCOMPARE(double(place.y() + place.height()), (pointer.y() - 65) * scale);
        // A result taller than the hint before it grows the panel upwards: its bottom edge stays.
        auto *field = window.findChild<QLineEdit *>();
        field->setText(u"1+1"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(XTools::placeOf(window.winId()).height() > place.height());
        QTest::qWait(200);
        const QRect refitted = XTools::placeOf(window.winId());
        QCOMPARE(double(refitted.y() + refitted.height()), (pointer.y() - 65) * scale);
        QCOMPARE(refitted.x(), place.x());
    }

    // Refitted to its content, the panel keeps its bottom edge and grows upwards, for a dock at
    // either edge, as far as the visible frame lets it.
    void growingContentGrowsUpwards_data()
    {
        QTest::addColumn<bool>("topDock");
        QTest::newRow("bottom dock") << false;
        QTest::newRow("top dock") << true;
    }

    void growingContentGrowsUpwards()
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
        const QRect before = XTools::placeOf(window.winId());

        // Each to-do adds a row: the panel grows.
        for (int i = 0; i < 6; ++i) {
            store.addTodo(u"Errand %1"_s.arg(i + 1));
        }
        QTRY_VERIFY(XTools::placeOf(window.winId()).height() > before.height() + 40);
        const QRect after = XTools::placeOf(window.winId());
        QCOMPARE(after.x(), before.x());
        // The server counts pixels, the screen is in points.
        const double scale = window.devicePixelRatioF();
        const int highest = int(std::lround((screen.top() + WidgetPanelPlacement::margin) * scale));
        QVERIFY2(after.top() >= highest, qPrintable(QString::number(after.top())));
        if (after.top() > highest) {
            QCOMPARE(after.bottom(), before.bottom());
        } else {
            // Held below the top of the visible frame: the bottom edge gives way.
            QVERIFY(after.bottom() > before.bottom());
        }
        if (!topDock) {
            // Clear of the dock below the pointer.
            QVERIFY(after.bottom() < pointer.y() * scale);
        }
    }
    // A chooser a panel opens stands above the panel, though the panel stands above ordinary
    // windows, and holds it until it closes: in the window manager's stacking order, bottom to
    // top, the chooser comes after the panel. The program has one file picker for all its windows.
    void aPanelsChooserStandsAboveIt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("button");
        QTest::newRow("App Launcher's application") << u"appLauncher"_s << u"Choose an application…"_s;
        QTest::newRow("Wallpaper's pictures") << u"wallpaper"_s << u"Choose Images…"_s;
        QTest::newRow("Color Picker's colour") << u"colorPicker"_s << u"Choose a color"_s;
    }

    void aPanelsChooserStandsAboveIt()
    {
        QFETCH(QString, kind);
        QFETCH(QString, button);
        TestStore test;
        DialogFilePicker picker;
        test.environment.filePicker = &picker;
        AppStore &store = test.create();
        const DockWidget widget = added(store, kind);
        WidgetPanelWindow window(store, widget);
        window.present(window.screen()->geometry().center(), false);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isActiveWindow());
        QTRY_VERIFY(!window.presentation().driver().isRunning());

        const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
        const auto choose = std::find_if(buttons.cbegin(), buttons.cend(),
                                         [&](const QPushButton *each) { return each->text() == button; });
        QVERIFY(choose != buttons.cend());
        (*choose)->click();
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog(), 10000);
        QDialog *dialog = shownDialog();
        const auto close = qScopeGuard([dialog] { dialog->reject(); });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Once the window manager has stacked it.
        QTRY_VERIFY_WITH_TIMEOUT(stackingOrder().contains(dialog->winId()), 10000);
        QTest::qWait(300);
        const QList<WId> order = stackingOrder();
        QVERIFY2(order.indexOf(dialog->winId()) > order.indexOf(window.winId()),
                 "the chooser stands below the panel");
        // The panel waits for the chooser.
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        QVERIFY(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
    }
};

QTEST_MAIN(WidgetPanelWindowX11Test)
#include "WidgetPanelWindowX11Test.moc"
