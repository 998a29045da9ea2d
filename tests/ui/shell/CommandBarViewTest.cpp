#include "ui/commandbar/CommandBarView.h"

#include "model/configuration/DockConfiguration.h"
#include "services/commandbar/CommandBarModel.h"
#include "support/ManualClock.h"
#include "support/MemoryPasteboard.h"
#include "support/NoDesktopOpener.h"
#include "support/RecordingOpener.h"
#include "support/TestStore.h"
#include "ui/commandbar/CommandBarList.h"
#include "ui/commandbar/StoreCommandBarOperations.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/ThemeColor.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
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
