#include "model/dock/DockGeometry.h"
#include "model/dock/DockMetrics.h"
#include "support/TestStore.h"
#include "ui/dock/DockView.h"

#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

// The dock's window is sized by the geometry and filled by the view: both must reckon with the
// same row, or the row scrolls in a window that should hold it, or floats in one too wide.
class DockSizingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWindowHoldsTheRowExactly_data();
    void theWindowHoldsTheRowExactly();
    void aShortRowStillShowsEveryTab_data();
    void aShortRowStillShowsEveryTab();
};

void DockSizingTest::theWindowHoldsTheRowExactly_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("profiles");

    QTest::newRow("one clock") << QStringList { u"todayClock"_s } << 7.0 << 1.0 << 1;
    QTest::newRow("mixed widths, wide spacing")
        << QStringList { u"todayClock"_s, u"weatherCurrent"_s, u"appLauncher"_s, u"calendarWeek"_s } << 16.0
        << 1.0 << 1;
    QTest::newRow("a kind the catalog does not list")
        << QStringList { u"noSuchKind"_s, u"todayClock"_s } << 7.0 << 1.0 << 1;
    QTest::newRow("no spacing") << QStringList { u"todayClock"_s, u"weatherCurrent"_s } << 0.0 << 1.0 << 1;
    QTest::newRow("scaled up") << QStringList { u"todayClock"_s, u"weatherCurrent"_s } << 7.0 << 1.5 << 1;
    QTest::newRow("with profile tabs")
        << QStringList { u"todayClock"_s, u"weatherCurrent"_s } << 7.0 << 1.0 << 3;
    QTest::newRow("scaled down with profile tabs") << QStringList { u"todayClock"_s } << 7.0 << 0.75 << 2;
}

void DockSizingTest::theWindowHoldsTheRowExactly()
{
    QFETCH(QStringList, kinds);
    QFETCH(double, spacing);
    QFETCH(double, scale);
    QFETCH(int, profiles);

    TestStore test;
    AppStore &store = test.create();
    DockConfiguration configuration = store.config();
    configuration.spacing = spacing;
    configuration.scale = scale;
    configuration.liveApps = false;
    QList<DockWidget> widgets;
    for (const QString &kind : std::as_const(kinds)) {
        widgets.append(DockWidget { QUuid::createUuid(), kind, {}, {} });
    }
    configuration.profiles[configuration.activeIndex()].widgets = widgets;
    while (configuration.profiles.size() < profiles) {
        DockProfile extra;
        extra.id = QUuid::createUuid();
        extra.name = u"Profile %1"_s.arg(configuration.profiles.size() + 1);
        configuration.profiles.append(extra);
    }
    store.setConfig(configuration);
    QCOMPARE(store.config().profiles.size(), profiles);

    const QRectF screen(0, 0, 4000, 1200);
    const DockGeometry geometry
        = DockGeometry::compute(store.config(), screen, screen, u"A"_s, store.displayedWidgets(u"A"_s), 0);
    QVERIFY2(geometry.width > DockMetrics::narrowestDock * scale,
             "the row must be wider than the narrowest dock");

    DockView view(store, u"A"_s, scale);
    view.resize(int(std::lround(geometry.width)), int(std::lround(geometry.height)));
    view.show();

    // Rounding the window to whole pixels moves an edge by at most half a pixel, in points.
    const double halfPixel = 0.5 / scale + 1e-9;
    const auto near = [halfPixel](double a, double b) { return std::abs(a - b) <= halfPixel; };

    // Across: the row, from its padding before the first tile to its padding after the add
    // button, spans the window exactly, with nothing to scroll and nothing to centre.
    const QRectF first = view.tileFrame(widgets.first().id);
    const QRectF add = view.addButtonFrame();
    const double row = add.right() + DockMetrics::rowPadding - (first.left() - DockMetrics::rowPadding);
    const double window = view.width() / scale;
    QVERIFY2(near(row, window), qPrintable(u"a row of %1 in a window of %2"_s.arg(row).arg(window)));
    QVERIFY2(near(first.left(), DockMetrics::rowPadding), qPrintable(QString::number(first.left())));

    // Down: the surface fills the bottom of the window, and the tabs, when shown, the room above.
    const QRectF surface = view.surfaceFrame();
    QCOMPARE(surface.height(), DockMetrics::surfaceHeight);
    QVERIFY2(near(surface.bottom(), view.height() / scale), qPrintable(QString::number(surface.bottom())));
    QVERIFY(near(first.top(), surface.top() + DockMetrics::rowPadding));
    QCOMPARE(first.height(), DockMetrics::tileHeight);
    if (profiles > 1) {
        const QRectF tab = view.tabFrame(0);
        QVERIFY2(!tab.isEmpty() && tab.top() >= -halfPixel
                     && near(surface.top() - DockMetrics::tabSpacing - DockMetrics::tabStripHeight, 0),
                 qPrintable(u"tab at %1, surface at %2"_s.arg(tab.top()).arg(surface.top())));
    } else {
        QVERIFY(near(surface.top(), 0));
    }
}

void DockSizingTest::aShortRowStillShowsEveryTab_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<double>("scale");
    QTest::newRow("an empty profile") << QStringList {} << 1.0;
    QTest::newRow("one narrow tile, scaled up") << QStringList { u"cpu"_s } << 1.5;
}

// With a row narrower than the profile tabs, the dock widens to show them all: none is cut, so
// each can be read and chosen.
void DockSizingTest::aShortRowStillShowsEveryTab()
{
    QFETCH(QStringList, kinds);
    QFETCH(double, scale);
    TestStore test;
    AppStore &store = test.create();
    DockConfiguration configuration = store.config();
    configuration.scale = scale;
    configuration.liveApps = false;
    QList<DockWidget> widgets;
    for (const QString &kind : std::as_const(kinds)) {
        widgets.append(DockWidget { QUuid::createUuid(), kind, {}, {} });
    }
    configuration.profiles[configuration.activeIndex()].widgets = widgets;
    for (const QString &name : { u"Everyday at home"_s, u"Deep work"_s }) {
        DockProfile extra;
        extra.id = QUuid::createUuid();
        extra.name = name;
        configuration.profiles.append(extra);
    }
    store.setConfig(configuration);

    const QRectF screen(0, 0, 4000, 1200);
    const DockGeometry geometry
        = DockGeometry::compute(store.config(), screen, screen, u"A"_s, store.displayedWidgets(u"A"_s), 0,
                                DockView::widthForTabs(store.config().profiles));
    DockView view(store, u"A"_s, scale);
    view.resize(int(std::lround(geometry.width)), int(std::lround(geometry.height)));
    view.show();
    const double window = view.width() / scale;
    for (int index = 0; index < 3; ++index) {
        const QRectF tab = view.tabFrame(index);
        QVERIFY2(!tab.isEmpty() && tab.left() >= 0 && tab.right() <= window,
                 qPrintable(u"tab %1 at %2–%3 in %4"_s.arg(index).arg(tab.left()).arg(tab.right()).arg(window)));
    }
}

QTEST_MAIN(DockSizingTest)
#include "DockSizingTest.moc"
