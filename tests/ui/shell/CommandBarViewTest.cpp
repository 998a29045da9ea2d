#include "ui/commandbar/CommandBarView.h"

#include "model/configuration/DockConfiguration.h"
#include "services/commandbar/CommandBarModel.h"
#include "support/InkColumns.h"
#include "support/ManualClock.h"
#include "support/MemoryPasteboard.h"
#include "support/MetaTypes.h"
#include "support/NoDesktopOpener.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/commandbar/CommandBarList.h"
#include "ui/commandbar/StoreCommandBarOperations.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QList<CommandItem> rows(int count)
{
    QList<CommandItem> items;
    for (int row = 0; row < count; ++row) {
        items.append({ u"widget:%1"_s.arg(row), CommandItem::Kind::widget, u"Row %1"_s.arg(row) });
    }
    return items;
}

// The first pixel in the part of the picture (in points) that differs from the part's first pixel
// by more than a shade in any channel, its alpha included; an empty text when there is none.
QString unevenPixel(const QImage &picture, const QRectF &part)
{
    const double density = picture.devicePixelRatio();
    const QRect pixels = QRectF(part.topLeft() * density, part.size() * density).toAlignedRect();
    const QRgb first = picture.pixel(pixels.topLeft());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb here = picture.pixel(x, y);
            if (std::max({ std::abs(qRed(here) - qRed(first)), std::abs(qGreen(here) - qGreen(first)),
                           std::abs(qBlue(here) - qBlue(first)), std::abs(qAlpha(here) - qAlpha(first)) })
                > 2) {
                return u"pixel %1,%2 is #%3, the field above it #%4"_s.arg(x)
                    .arg(y)
                    .arg(here, 8, 16, QChar(u'0'))
                    .arg(first, 8, 16, QChar(u'0'));
            }
        }
    }
    return QString();
}

} // namespace

// The command bar's view and its work with the store, offscreen, on a manual clock.
class CommandBarViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Moving the highlight to the last of 12 rows scrolls the list until that row's bottom edge
    // meets the list's: frame by frame on the clock, or at once for reduced motion; once there,
    // nothing is left waiting on the clock.
    void theListScrollsToTheHighlightOnTheClock_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("animated") << false;
        QTest::newRow("reduced motion") << true;
    }

    void theListScrollsToTheHighlightOnTheClock()
    {
        QFETCH(bool, reduceMotion);
        ManualClock clock;
        CommandBarList list(clock);
        list.setReduceMotion(reduceMotion);
        list.resize(CommandBarView::barWidth, CommandBarList::maximumHeight);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setRows(rows(12), 0);
        QCOMPARE(list.verticalScrollBar()->value(), 0);

        list.setRows(rows(12), 11);
        // Row 11 ends at 6 + 11 × 46 + 44; the list shows 360 of it.
        const int target = 556 - list.viewport()->height();
        QCOMPARE(list.targetOffset(), target);
        if (reduceMotion) {
            QCOMPARE(list.verticalScrollBar()->value(), target);
            QCOMPARE(clock.pendingCount(), 0);
            return;
        }
        // Nothing moves until the clock does.
        QTest::qWait(50);
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        QVERIFY(list.isScrolling());
        clock.advance(CommandBarList::frameInterval * 3);
        const int early = list.verticalScrollBar()->value();
        QVERIFY2(early > 0 && early < target, qPrintable(QString::number(early)));
        clock.advance(2s);
        QCOMPARE(list.verticalScrollBar()->value(), target);
        QVERIFY(!list.isScrolling());
        QCOMPARE(clock.pendingCount(), 0);
    }

    // The list draws its own scroll indicator, yet the wheel still scrolls it.
    void theWheelScrollsTheList()
    {
        ManualClock clock;
        CommandBarList list(clock);
        list.resize(CommandBarView::barWidth, CommandBarList::maximumHeight);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setRows(rows(12), 0);
        const QPointF at(100, 100);
        QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &wheel);
        QVERIFY(list.verticalScrollBar()->value() > 0);
    }

    // The spinner shows and turns on the clock while files are searched, and stops with the search.
    void theSpinnerTurnsOnlyWhileFilesAreSearched()
    {
        TestStore test;
        AppStore &store = test.create();
        StoreCommandBarOperations operations(store);
        RecordingOpener opener;
        MemoryPasteboard pasteboard;
        QTemporaryDir home;
        CommandBarModel model(operations, opener, pasteboard, test.clock, home.path());
        CommandBarView view(model, test.clock);
        view.show();
        model.opened();
        // The store's own work on the same clock.
        const int others = test.clock.pendingCount();

        model.setQuery(u"notes"_s);
        test.clock.advance(CommandBarModel::fileSearchDelay);
        QVERIFY(model.isSearchingFiles());
        QVERIFY(view.spinner().isVisible());
        QCOMPARE(view.spinner().geometry(), view.spinnerRect().toRect());
        QCOMPARE(test.clock.pendingCount(), others + 1);
        QTRY_VERIFY(!model.isSearchingFiles());
        QVERIFY(!view.spinner().isVisible());
        QCOMPARE(test.clock.pendingCount(), others);
    }

    // The field is one colour from below its top edge to the divider, across the part beside the
    // text, with and without results below it, on either appearance. Also run at the fractional
    // scales of laptops (1.25 and 1.5), where the pieces the bar's surface is put together from
    // must meet on whole device pixels: where two meet inside a pixel, a repaint of a part of the
    // window that is not one rectangle covers that pixel with each piece's share of it, and the
    // translucent surface shows a line across the field.
    void theFieldIsOneColour_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<ColorScheme>("scheme");
        for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
            const char *name = scheme == ColorScheme::dark ? "dark" : "light";
            QTest::addRow("%s, empty", name) << QString() << scheme;
            QTest::addRow("%s, with results", name) << u"qqqqzz"_s << scheme;
        }
    }

    void theFieldIsOneColour()
    {
        QFETCH(QString, query);
        QFETCH(ColorScheme, scheme);
        TestStore test;
        AppStore &store = test.create();
        StoreCommandBarOperations operations(store);
        RecordingOpener opener;
        MemoryPasteboard pasteboard;
        QTemporaryDir home;
        CommandBarModel model(operations, opener, pasteboard, test.clock, home.path());
        // As the bar's window holds it.
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.setPalette(Theme::palette(scheme));
        auto *view = new CommandBarView(model, test.clock, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        model.opened();
        model.setQuery(query);
        QCOMPARE(view->list().isVisibleTo(&window), !query.isEmpty());
        window.resize(view->sizeHint());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const double density = window.devicePixelRatioF();
        QImage picture((QSizeF(window.size()) * density).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(density);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // All but a corner.
        const QRegion part = QRegion(window.rect()) - QRegion(0, window.height() - 4, 4, 4);
        window.render(&painter, QPoint(), part, QWidget::DrawChildren);
        painter.end();
        // Beyond the placeholder's end, before the corners' curves, below the top edge's line and
        // above the divider or the bottom edge's line.
        const QRectF beside(540, 2, 60, CommandBarView::fieldHeight - 4);
        const QString uneven = unevenPixel(picture, beside);
        QVERIFY2(uneven.isEmpty(), qPrintable(uneven));
    }

    // The magnifying glass measures 20 points as text of that size would, starts at the row's
    // 16-point padding, and the query's text, or the placeholder while nothing is typed, starts
    // 12 points after its ink: measured on the drawn bar at twice the density.
    void theGlassAndTheQueryStandTwelvePointsApart_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addRow("typed") << u"Hello"_s;
        QTest::addRow("placeholder") << QString();
    }

    void theGlassAndTheQueryStandTwelvePointsApart()
    {
        QFETCH(QString, query);
        TestStore test;
        AppStore &store = test.create();
        StoreCommandBarOperations operations(store);
        RecordingOpener opener;
        MemoryPasteboard pasteboard;
        QTemporaryDir home;
        CommandBarModel model(operations, opener, pasteboard, test.clock, home.path());
        CommandBarView view(model, test.clock);
        view.setPalette(Theme::palette(ColorScheme::light));
        view.resize(view.sizeHint());
        model.setQuery(query);
        view.ensurePolished();
        QImage picture(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        picture.fill(Qt::white);
        view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);

        // The field row's middle, clear of the surface's corners.
        const SymbolAndText row = symbolAndText(
            picture, QRect(2 * 10, 2 * 14, 2 * 550, 2 * (CommandBarView::fieldHeight - 28)),
            QPoint(2 * 10, CommandBarView::fieldHeight));
        const QRect glass = row.symbol;
        const QSize wanted = symbolInk(u"magnifyingglass"_s, 20);
        QVERIFY2(std::abs(glass.width() - wanted.width()) <= 1 && std::abs(glass.height() - wanted.height()) <= 1,
                 qPrintable(u"%1 x %2 drawn, %3 x %4 at 20 points"_s.arg(glass.width())
                                .arg(glass.height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
        QVERIFY2(std::abs(glass.left() - 2 * 16) <= 1, qPrintable(QString::number(glass.left())));
        // Centred on the row.
        QVERIFY2(std::abs(glass.top() + glass.bottom() + 1 - 2 * CommandBarView::fieldHeight) <= 2,
                 qPrintable(u"%1 to %2"_s.arg(glass.top()).arg(glass.bottom())));

        QVERIFY(row.text >= 0);
        const QString shown = query.isEmpty() ? view.field().placeholderText() : query;
        // The text starts where its first letter's ink starts, less the letter's own bearing.
        const double bearing = QFontMetricsF(view.field().font()).leftBearing(shown.front());
        const double gap = (row.text - glass.right() - 1) / 2.0 - bearing;
        QVERIFY2(std::abs(gap - 12) <= 1, qPrintable(u"%1 points from the glass to the text"_s.arg(gap)));
    }

    // The typed text follows the palette of the bar's window, whichever appearance it brings.
    void theFieldFollowsTheAppearance()
    {
        TestStore test;
        AppStore &store = test.create();
        StoreCommandBarOperations operations(store);
        RecordingOpener opener;
        MemoryPasteboard pasteboard;
        QTemporaryDir home;
        CommandBarModel model(operations, opener, pasteboard, test.clock, home.path());
        QWidget window;
        CommandBarView view(model, test.clock, &window);
        model.setQuery(u"WWW"_s);
        window.setPalette(Theme::palette(ColorScheme::dark));
        window.ensurePolished();
        QImage picture(view.field().size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(ThemeColor::canvas().resolve(ColorScheme::dark));
        view.field().render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        int lightest = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                lightest = std::max(lightest, qGray(picture.pixel(x, y)));
            }
        }
        QVERIFY2(lightest > 200, qPrintable(QString::number(lightest)));
    }

    // On a desktop with nothing to open a web address with (no xdg-open, no browser), the web
    // search keeps the bar open with a sentence under the field, above the list; typing on
    // takes it away.
    void aWebSearchTheDesktopCannotOpenIsToldInTheBar()
    {
        const NoDesktopOpener noOpener;
        TestStore test;
        AppStore &store = test.create();
        StoreCommandBarOperations operations(store);
        RecordingOpener opener;
        MemoryPasteboard pasteboard;
        QTemporaryDir home;
        CommandBarModel model(operations, opener, pasteboard, test.clock, home.path());
        CommandBarView view(model, test.clock);
        QSignalSpy dismissed(&view, &CommandBarView::dismiss);
        model.opened();
        model.setQuery(u"qqqqzz"_s);
        QCOMPARE(model.results().size(), 1);
        QCOMPARE(model.results().constFirst().kind, CommandItem::Kind::web);
        const int plain = view.sizeHint().height();
        QVERIFY(view.notice().isHidden());

        QTest::keyClick(&view.field(), Qt::Key_Return);
        QCOMPARE(dismissed.size(), 0);
        QVERIFY(!view.notice().isHidden());
        QCOMPARE(view.notice().text(), CommandBarModel::unopenedAddressSentence());
        QVERIFY(view.notice().height() >= view.notice().fontMetrics().height());
        QVERIFY(view.notice().geometry().top() >= CommandBarView::fieldHeight);
        QVERIFY(view.list().geometry().top() > view.notice().geometry().bottom());
        QCOMPARE(view.sizeHint().height(), plain + view.list().geometry().top()
                                                - (CommandBarView::fieldHeight + CommandBarView::dividerHeight));

        model.setQuery(u"qqqqz"_s);
        QVERIFY(view.notice().isHidden());
        QCOMPARE(view.list().geometry().top(), CommandBarView::fieldHeight + CommandBarView::dividerHeight);
    }

    // A widget result adds one widget to the dock, none once it holds 150; either way the bar
    // closes.
    void aWidgetResultAddsOneUntilTheDockIsFull_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("room") << 0 << 1;
        QTest::newRow("full") << int(DockConfiguration::maximumWidgets)
                              << int(DockConfiguration::maximumWidgets);
    }

    void aWidgetResultAddsOneUntilTheDockIsFull()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        TestStore test;
        AppStore &store = test.create();
        DockConfiguration configuration = store.config();
        QList<DockWidget> &widgets = configuration.profiles[configuration.activeIndex()].widgets;
        widgets.clear();
        for (int index = 0; index < before; ++index) {
            widgets.append({ QUuid::createUuid(), u"clock"_s, QString(), {} });
        }
        store.setConfig(configuration);
        QCOMPARE(store.widgets().size(), before);

        StoreCommandBarOperations operations(store);
        RecordingOpener opener;
        MemoryPasteboard pasteboard;
        QTemporaryDir home;
        CommandBarModel model(operations, opener, pasteboard, test.clock, home.path());
        model.opened();
        model.setQuery(u"battery"_s);
        const std::optional<CommandItem> selected = model.selected();
        QVERIFY(selected);
        QCOMPARE(selected->kind, CommandItem::Kind::widget);
        QVERIFY(model.activate(*selected));
        QCOMPARE(store.widgets().size(), after);
        if (after > before) {
            QCOMPARE(store.widgets().constLast().kind, selected->payload);
        }
    }
};

QTEST_MAIN(CommandBarViewTest)
#include "CommandBarViewTest.moc"
