/*
 * Checks the widget library window and its cards: what the static entry lookup returns for a
 * category and search, and what the window shows and adds to the store. The lookup tests call
 * WidgetLibraryView::entries directly, while most window tests build a Library, which pairs a
 * fresh store with a shown view and a scripted file picker. Clicks go from a card through the view
 * to the store, and the tests read the result back from the store's widgets, its error and the
 * notice. The environment must point into the temporary home before any of this runs, since the
 * expected counts are fixed numbers.
 */
#include "ui/library/WidgetLibraryView.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetGroup.h"
#include "model/diagnostics/ProbeCounters.h"
#include "platform/FilePicker.h"
#include "store/AppStore.h"
#include "support/Files.h"
#include "support/InkColumns.h"
#include "support/TestStore.h"
#include "ui/library/LibraryCard.h"
#include "ui/library/LibraryPreviews.h"
#include "ui/shell/ShellWindows.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/tiles/host/WidgetTile.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QFontMetricsF>
#include <QIconEngine>
#include <QLineEdit>
#include <QMutex>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps each request and its answer for the test to give.
class ScriptedPicker : public FilePicker
{
public:
    // Grows by one with each call of pick, so a test can tell how many times the view has asked.
    QList<Request> requests;
    // Holds the latest request's callback only: a second pick replaces the first one's, which then
    // can no longer be answered.
    std::function<void(const QStringList &)> answer;

    // Returns without calling chosen, so until a test calls answer the view is in the same
    // position as with a panel that was cancelled.
    void pick(const Request &request, std::function<void(const QStringList &)> chosen) override
    {
        requests.append(request);
        answer = std::move(chosen);
    }
};

// Keeps the order of the entries, so comparing two results checks their order and any duplicates
// as well as their members.
QStringList entryIds(const QList<LibraryEntry> &entries)
{
    QStringList result;
    for (const LibraryEntry &entry : entries) {
        result.append(entry.id);
    }
    return result;
}

// Looks only through the cards the view lists now, so the category and search must be set before
// the call. Returns null when the card is not among them.
LibraryCard *cardWithId(const WidgetLibraryView &view, const QString &id)
{
    for (LibraryCard *card : view.cards()) {
        if (card->entry().id == id) {
            return card;
        }
    }
    return nullptr;
}

// The threads an icon's pictures were drawn on, whichever copy of its engine drew them.
struct DrawnOn
{
    // Guards threads: an engine may append from a worker thread while the test reads on its own.
    QMutex mutex;
    QList<QThread *> threads;

    // Returns a copy made under the lock, so the caller can go through it while an engine is still
    // adding to the record.
    QList<QThread *> all()
    {
        const QMutexLocker lock(&mutex);
        return threads;
    }
};

// A plain red square that notes where it is drawn.
class NotingIconEngine : public QIconEngine
{
public:
    // Takes the record by shared pointer so that the test and the engine's clones all look at the
    // same one.
    explicit NotingIconEngine(std::shared_ptr<DrawnOn> drawn)
        : m_drawn(std::move(drawn))
    {
    }

    // Painting straight to a painter leaves no note; only pictures asked for through pixmap() are
    // counted.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->fillRect(rect, Qt::red);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        {
            // The lock lasts for the append alone and is released before the picture is drawn.
            const QMutexLocker lock(&m_drawn->mutex);
            m_drawn->threads.append(QThread::currentThread());
        }
        // Filled as a QImage, which does not depend on the main thread, and turned into a pixmap
        // only as the last step.
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        return QPixmap::fromImage(picture);
    }
    // QIcon may copy its engine when it detaches. The copy carries the same record, so a picture
    // drawn by it is still counted.
    QIconEngine *clone() const override { return new NotingIconEngine(m_drawn); }

private:
    // Shared ownership keeps the record alive for as long as an engine that could write to it
    // exists.
    std::shared_ptr<DrawnOn> m_drawn;
};

// Renders the card anew through grab() and reads the middle of its preview area, not of the whole
// card: half the card's width across, half of previewHeight down. The grab is itself a drawing of
// the card, which the icon test relies on.
QColor centreOf(QWidget &card)
{
    return card.grab().toImage().pixelColor(card.width() / 2, int(LibraryCard::previewHeight / 2));
}

// Reads the badge by its accessible name, so the number checked is the one assistive tools are
// given. The view must have a child named "count", as the result is used at once.
QString count(const WidgetLibraryView &view)
{
    return view.findChild<QWidget *>(u"count"_s)->accessibleName();
}

// A store in its own folder, with a library window over it.
struct Library
{
    // Declared before the picker and the view because members are destroyed in reverse order: the
    // view goes first, while the store and picker it was given still exist.
    TestStore test;
    ScriptedPicker picker;
    std::unique_ptr<WidgetLibraryView> view;

    Library()
    {
        // Has to come before store() is called on the next line, which dereferences the store made
        // here.
        test.create();
        view = std::make_unique<WidgetLibraryView>(store(), &picker);
        // A fixed size keeps the number of cards in view from depending on the window's default,
        // which matters to the test that counts tiles.
        view->resize(820, 620);
        view->show();
    }

    // Valid only after the constructor has called create(); it dereferences the store without a
    // check.
    AppStore &store() const { return *test.store; }
};

} // namespace

// Each test builds its own store and window, so widgets added by one are not seen by the next. The
// temporary home is shared by them all and must outlive them, being the folder the environment
// names.
class WidgetLibraryViewTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // Runs before the other slots and before their data functions. It moves home, data,
    // configuration and system application folders into the temporary directory, so that the lists
    // do not vary with what the machine has installed.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data"_s)));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_home.filePath(u"system"_s)));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(u"config"_s)));
        qputenv("XDG_RUNTIME_DIR", QByteArray());
        // The app row of the picker test chooses this file and expects the title "Calculator",
        // which is its Name entry and not its whole file name.
        QVERIFY(writeFile(m_home.filePath(u"system/applications/org.gnome.Calculator.desktop"_s),
                          "[Desktop Entry]\nType=Application\nName=Calculator\nExec=/bin/true\n"));
    }

    // The count pins the size of each category, and the first and last ids pin its ends. A widget
    // added to the catalog changes the figures for its own category and, unless it is an extra
    // item, for All Widgets too.
    void categoriesListTheirEntries_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        QTest::newRow("all") << u"All Widgets"_s << 162 << u"trash"_s << u"notesLatest"_s;
        QTest::newRow("apps") << u"Apps"_s << 11 << u"trash"_s << u"more.apps"_s;
        QTest::newRow("folders") << u"Folders"_s << 9 << u"folder.Applications"_s << u"more.folders"_s;
        QTest::newRow("more") << u"More Widgets"_s << 17 << u"calendarMeeting"_s << u"appleHome"_s;
        QTest::newRow("a group") << u"Clocks"_s << 19 << u"timeOnly"_s << u"pixelClock"_s;
        QTest::newRow("AI") << u"AI"_s << 14 << u"claudePlanUsage"_s << u"analyticsCursorUsage"_s;
        QTest::newRow("no such category") << u"Gadgets"_s << 0 << QString() << QString();
        QTest::newRow("a group's name in other case") << u"clocks"_s << 0 << QString() << QString();
    }

    void categoriesListTheirEntries()
    {
        QFETCH(QString, category);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);

        // The lookup is static and needs no store or window, which is why these rows run without a
        // Library.
        const QList<LibraryEntry> entries = WidgetLibraryView::entries(category, QString());
        QCOMPARE(entries.size(), count);
        // An empty list has no first or last element to read, so the rows that expect 0 stop at
        // the count.
        if (count > 0) {
            QCOMPARE(entries.first().id, first);
            QCOMPARE(entries.last().id, last);
        }
    }

    // Compares the whole list, not just its size and ends, so moving one item within it fails here
    // even though the 17 of the table above still holds.
    void moreWidgetsListsTheExtraItemsInOrder()
    {
        const QStringList extra {
            u"calendarMeeting"_s, u"todayOverview"_s,       u"scratchNote"_s,     u"battery"_s,
            u"topApps"_s,         u"pinnedWindow"_s,        u"appFolder"_s,       u"openWindows"_s,
            u"downloads"_s,       u"backgroundSound"_s,     u"keyboardCleaner"_s, u"externalBattery"_s,
            u"workflow"_s,        u"revenueLemonSqueezy"_s, u"socialInstagram"_s, u"homeAssistant"_s,
            u"appleHome"_s
        };
        const QList<LibraryEntry> more = WidgetLibraryView::entries(u"More Widgets"_s, QString());
        QCOMPARE(entryIds(more), extra);
        for (const LibraryEntry &entry : more) {
            // An extra entry uses its widget's kind as its id, and the widget it would add carries
            // no title or options.
            QCOMPARE(entry.widget->kind, entry.id);
            QVERIFY(entry.widget->title.isEmpty() && entry.widget->options.isEmpty());
        }
        // No other category lists them.
        const QStringList all = entryIds(WidgetLibraryView::entries(u"All Widgets"_s, QString()));
        // Checked one by one so that a failure names the kind that leaked into All Widgets.
        for (const QString &kind : extra) {
            QVERIFY2(!all.contains(kind), qPrintable(kind));
        }
    }

    // The last column says only whether something is found; the test works out for itself which
    // entries those should be.
    void searchMatchesTitlesOnly_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("matches");

        QTest::newRow("small letters") << u"All Widgets"_s << u"clock"_s << true;
        QTest::newRow("capitals") << u"All Widgets"_s << u"CLOCK"_s << true;
        // The accented letter is written here as one character and in the next row as o followed
        // by a combining mark. Neither may find "clock", so accents count in both spellings.
        QTest::newRow("accented o") << u"All Widgets"_s << u"cl\u00f6ck"_s << false;
        QTest::newRow("decomposed accent") << u"All Widgets"_s << u"clo\u0308ck"_s << false;
        // A single space is a search like any other and is not trimmed away: it finds the titles
        // that contain a space.
        QTest::newRow("one space") << u"All Widgets"_s << u" "_s << true;
        QTest::newRow("in a group") << u"System"_s << u"chart"_s << true;
        QTest::newRow("under More Widgets") << u"More Widgets"_s << u"battery"_s << true;
        // Kinds, categories and other words for a widget are not searched.
        QTest::newRow("a kind") << u"All Widgets"_s << u"analogMinimal"_s << false;
        QTest::newRow("a category") << u"Clocks"_s << u"clocks"_s << false;
        QTest::newRow("another word") << u"All Widgets"_s << u"wifi"_s << false;
        // All Widgets leaves out what More Widgets lists, searching or not.
        QTest::newRow("an extra item") << u"All Widgets"_s << u"workflow"_s << false;
        QTest::newRow("nothing matches") << u"All Widgets"_s << u"zzzz"_s << false;
    }

    // Exactly the entries of the category whose titles hold the text, caseless and with accents
    // kept, in the category's order.
    void searchMatchesTitlesOnly()
    {
        QFETCH(QString, category);
        QFETCH(QString, search);
        QFETCH(bool, matches);

        const QList<LibraryEntry> all = WidgetLibraryView::entries(category, QString());
        const QList<LibraryEntry> found = WidgetLibraryView::entries(category, search);
        // Without this check a row could pass with both lists empty, for instance if the catalog
        // no longer had a title with the word.
        QCOMPARE(!found.isEmpty(), matches);
        // Composing first makes both spellings of an accent the same needle: o followed by U+0308
        // becomes U+00F6, as in the row before it. QString's toLower ignores the locale, so the
        // expectation is the same on any machine.
        const QString needle = search.normalized(QString::NormalizationForm_C).toLower();
        QStringList expected;
        for (const LibraryEntry &entry : all) {
            if (entry.title.toLower().contains(needle)) {
                expected.append(entry.id);
            }
        }
        QCOMPARE(entryIds(found), expected);
    }

    // In each row, word is the plain spelling whose results the search must equal.
    void searchIsCaselessInEveryLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("word");

        // Turkish and Azerbaijani pair I with ı and İ with i; the user's capitals and small
        // letters of a word still find what the word finds.
        QTest::newRow("Turkish, capitals") << u"tr_TR"_s << u"TIMER"_s << u"timer"_s;
        QTest::newRow("Turkish, capitals of a longer word") << u"tr_TR"_s << u"CLIPBOARD"_s << u"clipboard"_s;
        QTest::newRow("Turkish, small letters of the capitals")
            << u"tr_TR"_s << u"t\u0131mer"_s << u"timer"_s;
        // The reverse case: Turkish rules turn "timer" into capitals with a dotted İ.
        QTest::newRow("Turkish, capitals of the small letters")
            << u"tr_TR"_s << u"T\u0130MER"_s << u"timer"_s;
        QTest::newRow("Azerbaijani, capitals") << u"az_AZ"_s << u"WIND"_s << u"wind"_s;
        QTest::newRow("Lithuanian, capitals") << u"lt_LT"_s << u"TIMER"_s << u"timer"_s;
        QTest::newRow("German, capitals") << u"de_DE"_s << u"CLIPBOARD"_s << u"clipboard"_s;
        QTest::newRow("English, mixed") << u"en_US"_s << u"ClIpBoArD"_s << u"clipboard"_s;
    }

    // Capitals and small letters of a search find the same widgets under every locale.
    void searchIsCaselessInEveryLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, search);
        QFETCH(QString, word);

        // Worked out before the default locale changes, so it is a reference the tested locale
        // cannot affect.
        const QStringList expected = entryIds(WidgetLibraryView::entries(u"All Widgets"_s, word));
        // An empty reference would let a search that finds nothing pass.
        QVERIFY(!expected.isEmpty());
        // A default-constructed QLocale copies the current default, which is kept here to be put
        // back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QStringList found = entryIds(WidgetLibraryView::entries(u"All Widgets"_s, search));
        // Built after setDefault, so it is the row's locale, and its toUpper and toLower follow
        // that language's rules. Under tr_TR, "timer" goes in as "TİMER" and "TIMER" as "tımer",
        // and both must still find the timers.
        const QLocale user;
        const QStringList upper = entryIds(WidgetLibraryView::entries(u"All Widgets"_s, user.toUpper(word)));
        const QStringList lower
            = entryIds(WidgetLibraryView::entries(u"All Widgets"_s, user.toLower(search)));
        // Restored before the comparisons, since a failing QCOMPARE returns from the function at
        // once and would leave the row's locale set for later tests.
        QLocale::setDefault(before);
        QCOMPARE(found, expected);
        QCOMPARE(upper, expected);
        QCOMPARE(lower, expected);
    }

    // A search that matches nothing leaves an empty grid and a badge of 0, and nothing else:
    // the window shows what it shows for any other search.
    void searchThatMatchesNothingShowsNoMessage()
    {
        Library library;
        // Lists the visible widgets outside the cards by class and object name. Sorting makes two
        // lists equal whenever the same widgets are shown, whatever order the children come in.
        const auto shown = [&library] {
            QStringList result;
            const QList<QWidget *> children = library.view->findChildren<QWidget *>();
            for (const QWidget *child : children) {
                bool inCard = false;
                // The climb starts at the child itself, so a card is left out along with
                // everything inside it.
                for (const QObject *up = child; up && !inCard; up = up->parent()) {
                    inCard = qobject_cast<const LibraryCard *>(up) != nullptr;
                }
                if (child->isVisible() && !inCard) {
                    result.append(QString::fromLatin1(child->metaObject()->className()) + u' '
                                  + child->objectName());
                }
            }
            result.sort();
            return result;
        };
        // The reference is also taken with text in the field, so a difference can come only from
        // the lack of results and not from the field being filled.
        library.view->setSearch(u"clock"_s);
        QVERIFY(!library.view->cards().isEmpty());
        const QStringList withCards = shown();
        library.view->setSearch(u"zzzz"_s);
        QCOMPARE(count(*library.view), u"0"_s);
        QVERIFY(library.view->cards().isEmpty());
        QCOMPARE(shown(), withCards);
    }

    // Each list the window shows counts once, and only while counting is on.
    void aShownListIsCountedWhileCounting()
    {
        Library library;
        // The counters are shared by the whole process, and the library has just been opened, so
        // whatever was counted up to now is cleared.
        ProbeCounters::shared().reset();
        // Counting is still off here: this search shows a new list, yet the counter must stay at
        // 0.
        library.view->setSearch(u"timer"_s);
        QCOMPARE(ProbeCounters::shared().snapshot().value(u"libraryBody"_s), 0);
        ProbeCounters::setEnabled(true);
        library.view->setSearch(u"clock"_s);
        QCOMPARE(ProbeCounters::shared().snapshot().value(u"libraryBody"_s), 1);
        // A change of category shows a list too, so it takes the same counter from 1 to 2.
        library.view->setCategory(u"Clocks"_s);
        QCOMPARE(ProbeCounters::shared().snapshot().value(u"libraryBody"_s), 2);
    }

    void symbols_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("symbol");

        QTest::newRow("all") << u"All Widgets"_s << u"square.grid.2x2"_s;
        QTest::newRow("apps") << u"Apps"_s << u"app.dashed"_s;
        QTest::newRow("folders") << u"Folders"_s << u"folder"_s;
        QTest::newRow("first group") << u"Social"_s << u"person.2"_s;
        QTest::newRow("AI") << u"AI"_s << u"sparkles"_s;
        QTest::newRow("last group") << u"Notes"_s << u"note.text"_s;
        QTest::newRow("more") << u"More Widgets"_s << u"ellipsis.circle"_s;
        // A name the view does not know falls back to the symbol of More Widgets instead of an
        // empty one.
        QTest::newRow("anything else") << u"Gadgets"_s << u"ellipsis.circle"_s;
    }

    void symbols()
    {
        QFETCH(QString, category);
        QFETCH(QString, symbol);
        QCOMPARE(WidgetLibraryView::symbol(category), symbol);
    }

    void cardWidths_data()
    {
        QTest::addColumn<bool>("picker");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("width");

        QTest::newRow("picker") << true << false << QString() << 80.0;
        // The widget here is 280 wide in the next row, yet the card is 64: an icon decides the
        // width before the widget is looked at.
        QTest::newRow("icon, whatever the widget") << false << true << u"nowPlayingTimeline"_s << 64.0;
        QTest::newRow("widget at its catalog width") << false << false << u"nowPlayingTimeline"_s << 280.0;
        QTest::newRow("narrow widget") << false << false << u"cpu"_s << 70.0;
        QTest::newRow("nothing") << false << false << QString() << 64.0;
    }

    void cardWidths()
    {
        QFETCH(bool, picker);
        QFETCH(bool, icon);
        QFETCH(QString, kind);
        QFETCH(double, width);

        // Starts with its widget, picker and icon all unset, which is the "nothing" row; the other
        // rows fill in what they need.
        LibraryEntry entry { u"x"_s, u"X"_s, std::nullopt, std::nullopt, std::nullopt };
        if (picker) {
            entry.picker = u"apps"_s;
        }
        if (icon) {
            // A null icon is enough, because the width depends on an icon being set and not on its
            // picture.
            entry.icon = QIcon();
        }
        if (!kind.isEmpty()) {
            entry.widget = DockWidget { QUuid::createUuid(), kind, {}, {} };
        }
        QCOMPARE(LibraryCard::cardWidth(entry), width);
    }

    // A theme's folder icons are large pictures, and the library opens with a score of them in
    // view: they are decoded off the main thread, and drawn once there. A window never shown on
    // a screen (an offscreen render) draws them at once, on its first picture.
    void iconsAreDecodedOffTheMainThread()
    {
        TestStore test;
        AppStore &store = test.create();
        LibraryPreviews previews;
        const auto drawn = std::make_shared<DrawnOn>();
        // The entry has both a widget and an icon, as an app's card does, and the icon takes
        // ownership of the engine.
        const LibraryEntry entry { u"app.noted"_s, u"Noted"_s,
                                   DockWidget { QUuid::createUuid(), u"appLauncher"_s, u"Noted"_s, {} },
                                   std::nullopt, QIcon(new NotingIconEngine(drawn)) };

        LibraryCard card(entry, store, previews);
        card.show();
        // Read straight after show(), before the event loop has run, so the finished picture
        // cannot have been delivered yet.
        QVERIFY(card.iconPending());
        // Drawing a card that is still waiting must not fetch the icon itself. If it did, the
        // centre would be red already and the record would hold the main thread.
        QVERIFY(centreOf(card) != QColor(Qt::red));
        // Keeps the event loop running while it waits, so that the decoded picture can reach the
        // card.
        QTRY_VERIFY(!card.iconPending());
        QCOMPARE(centreOf(card), QColor(Qt::red));
        // The card has been drawn twice by now, once waiting and once with its icon, but the
        // engine was asked for a single picture.
        QCOMPARE(drawn->all().size(), 1);
        QVERIFY(drawn->all().constFirst() != QThread::currentThread());

        LibraryCard offscreen(entry, store, previews);
        // Set before show(), so the card never gets a window on the screen and has to take the
        // offscreen path.
        offscreen.setAttribute(Qt::WA_DontShowOnScreen);
        offscreen.show();
        // The grab is this card's first picture and no events run before it, so red here means the
        // icon was drawn during the grab. That is why iconPending() is checked only afterwards.
        QCOMPARE(centreOf(offscreen), QColor(Qt::red));
        QVERIFY(!offscreen.iconPending());
    }

    // The grid holds some hundred and fifty live tiles: those of the cards in view and a view's
    // height around it are made when the window opens, the others as a scroll brings them near.
    void tilesAreMadeNearTheView()
    {
        Library library;
        QVERIFY(QTest::qWaitForWindowExposed(library.view.get()));
        // These pointers are used again after the category has changed twice, so the view must
        // keep its card objects and only change which of them it lists.
        const QList<LibraryCard *> cards = library.view->cards();
        auto *grid = cards.constFirst()->parentWidget();
        QScrollArea *scroll = nullptr;
        // The window may have more than one scroll area; the one wanted is the one whose content
        // is the cards' parent.
        for (QScrollArea *area : library.view->findChildren<QScrollArea *>()) {
            if (area->widget() == grid) {
                scroll = area;
            }
        }
        QVERIFY(scroll);
        const auto tiles = [](const LibraryCard *card) { return card->findChildren<WidgetTile *>().size(); };
        const auto withTiles = [&] {
            qsizetype result = 0;
            for (const LibraryCard *card : cards) {
                result += tiles(card);
            }
            return result;
        };
        // The visible part in the grid's own coordinates, the ones card geometry is in. Scrolled
        // down by 300, the grid sits at y = -300, so the viewport's rectangle moves to start at
        // 300.
        const auto inView = [&] { return scroll->viewport()->rect().translated(-grid->pos()); };
        // Asks the view for its cards on every call, so it follows the category shown at that
        // moment.
        const auto eachInViewHasItsTile = [&] {
            for (const LibraryCard *card : library.view->cards()) {
                // Cards with an icon or a picker are passed over, as they are not expected to hold
                // a live tile.
                const bool tiled = !card->entry().icon && !card->entry().picker;
                // Exactly one is required, so a tile made twice for the same card fails as well as
                // one not made.
                if (tiled && card->geometry().intersects(inView()) && tiles(card) != 1) {
                    return false;
                }
            }
            return true;
        };
        QVERIFY(eachInViewHasItsTile());
        const qsizetype opened = withTiles();
        // With 162 cards the bound is 81, so at most 80 tiles may exist once the window is open.
        QVERIFY2(opened > 0 && opened < cards.size() / 2, qPrintable(QString::number(opened)));
        QCOMPARE(tiles(cards.constLast()), 0);

        // Another category lays out cards that were far down: those in view get their tiles
        // before the grid is drawn again.
        QSet<const LibraryCard *> untiled;
        // Notes which cards have no tile before the switch, to prove afterwards that the switch
        // itself made some.
        for (const LibraryCard *card : cards) {
            if (!card->entry().icon && !card->entry().picker && tiles(card) == 0) {
                untiled.insert(card);
            }
        }
        library.view->setCategory(u"Weather"_s);
        // Delivers the posted events, the new layout among them, but does not wait for timers, so
        // tiles made some time later would be missed.
        QCoreApplication::sendPostedEvents();
        QVERIFY(eachInViewHasItsTile());
        const QList<LibraryCard *> weather = library.view->cards();
        QVERIFY(std::any_of(weather.cbegin(), weather.cend(), [&](const LibraryCard *card) {
            return untiled.contains(card) && tiles(card) == 1;
        }));
        // Goes back to the full list, as the scroll below has to reach cards far beyond the first
        // view.
        library.view->setCategory(u"All Widgets"_s);
        QCoreApplication::sendPostedEvents();

        // No events are run between this and the checks, so the tiles must be made as part of the
        // scroll itself.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(eachInViewHasItsTile());
        QCOMPARE(tiles(cards.constLast()), 1);
        // The total is compared with the count at opening, so tiles made near the end must add to
        // it.
        QVERIFY(withTiles() > opened);
    }

    void windowStartsOnAllWidgets()
    {
        // Follows one window through its changes of state: the badge must match the list at each
        // step, and a new category must not clear the search.
        Library library;
        QCOMPARE(library.view->category(), u"All Widgets"_s);
        QCOMPARE(count(*library.view), u"162"_s);
        QCOMPARE(library.view->cards().size(), 162);
        QVERIFY(!library.view->added());
        QVERIFY(library.view->findChild<QWidget *>(u"notice"_s)->isHidden());

        // Another category keeps the search, which applies at once; the badge follows.
        library.view->setSearch(u"cpu"_s);
        QCOMPARE(count(*library.view), u"3"_s);
        library.view->setCategory(u"Apps"_s);
        QCOMPARE(library.view->search(), u"cpu"_s);
        QCOMPARE(count(*library.view), u"0"_s);
        QVERIFY(library.view->cards().isEmpty());
        // Clearing the search brings back the 11 entries of Apps, not of All Widgets: the category
        // is kept in its turn.
        library.view->setSearch(QString());
        QCOMPARE(count(*library.view), u"11"_s);
        QCOMPARE(library.view->cards().last()->entry().id, u"more.apps"_s);
    }

    // The window names no type for the search field, so its text and glass are in the body size;
    // drawn at twice the density, the glass's ink starts at the field's 8-point inset and the
    // placeholder's text 5 points after that ink.
    void theSearchFieldIsInTheBodySize()
    {
        Library library;
        auto *field = library.view->findChild<QLineEdit *>();
        QCOMPARE(field->font().pixelSize(), 13);
        QWidget &ground = *field->parentWidget();
        // Twice the size with a pixel ratio of 2, so each distance measured in this picture is
        // double its value in points.
        QImage picture(ground.size() * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        picture.fill(Qt::white);
        // Draws the children but not the window background, so the ink stands against the white
        // filled in above.
        ground.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);

        const SymbolAndText row
            = symbolAndText(picture, QRect(2 * 4, 2 * 4, 2 * 120, 2 * (ground.height() - 8)),
                            QPoint(2 * 4, ground.height()));
        const QSize wanted = symbolInk(u"magnifyingglass"_s, 13);
        // Both sizes are in the picture's pixels, so a difference of 1 is half a point.
        QVERIFY2(std::abs(row.symbol.width() - wanted.width()) <= 1
                     && std::abs(row.symbol.height() - wanted.height()) <= 1,
                 qPrintable(u"%1 x %2 drawn, %3 x %4 at 13 points"_s.arg(row.symbol.width())
                                .arg(row.symbol.height())
                                .arg(wanted.width())
                                .arg(wanted.height())));
        QVERIFY2(std::abs(row.symbol.left() - 2 * 8) <= 1, qPrintable(QString::number(row.symbol.left())));
        QVERIFY(row.text >= 0);
        // Where the text starts: its first letter's ink less the letter's own bearing.
        const double bearing = QFontMetricsF(field->font()).leftBearing(field->placeholderText().front());
        // right() is the symbol's last inked column, hence the extra 1. With ink ending at pixel
        // 40 and text starting at 52, there are 11 empty pixels or 5.5 points; a bearing of 0.5
        // leaves the wanted 5.
        const double gap = (row.text - row.symbol.right() - 1) / 2.0 - bearing;
        QVERIFY2(std::abs(gap - 5) <= 1, qPrintable(u"%1 points from the glass to the text"_s.arg(gap)));
    }

    // Two clicks on one card must append two widgets at the end of the dock, each with an id of
    // its own, so the card cannot hand out the same stored widget twice.
    void clickAddsTheCardsWidget()
    {
        Library library;
        const int before = int(library.store().widgets().size());
        library.view->setSearch(u"cpu"_s);
        LibraryCard *card = cardWithId(*library.view, u"cpu"_s);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        QTest::mouseClick(card, Qt::LeftButton);

        const QList<DockWidget> widgets = library.store().widgets();
        QCOMPARE(widgets.size(), before + 2);
        const DockWidget first = widgets.at(before);
        const DockWidget second = widgets.at(before + 1);
        QCOMPARE(first.kind, u"cpu"_s);
        QVERIFY(first.title.isEmpty() && first.options.isEmpty());
        QVERIFY(first.id != second.id);
        // The view reports the title "CPU", not the kind "cpu", and the notice builds its sentence
        // from it.
        QCOMPARE(library.view->added(), std::optional(u"CPU"_s));
        QWidget *notice = library.view->findChild<QWidget *>(u"notice"_s);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->accessibleName(), u"Added CPU to dock"_s);

        // The notice is in the text's own colour: its fullest ink is solid, where the muted grey
        // would never pass its own opacity.
        QImage ink(notice->size() * 2, QImage::Format_ARGB32_Premultiplied);
        ink.setDevicePixelRatio(2);
        // On a transparent ground the alpha of a pixel comes from the notice's own ink alone.
        ink.fill(Qt::transparent);
        notice->render(&ink, QPoint(), QRegion(), QWidget::RenderFlags());
        // Only the strongest pixel counts, because the edges of letters are partly transparent in
        // any colour. A text at half opacity would peak near 128, far below the 240 asked for.
        int strongest = 0;
        for (int y = 0; y < ink.height(); ++y) {
            for (int x = 0; x < ink.width(); ++x) {
                strongest = std::max(strongest, qAlpha(ink.pixel(x, y)));
            }
        }
        QVERIFY2(strongest > 240, qPrintable(QString::number(strongest)));
    }

    // A card is one button, "Add " and its title, whose press adds its widget; its live tile is
    // no element of its own; the keyboard reaches it with Tab and presses it with Space or Return.
    void aCardIsOneButton()
    {
        Library library;
        library.view->setSearch(u"cpu"_s);
        LibraryCard *card = cardWithId(*library.view, u"cpu"_s);
        QVERIFY(card);
        // Makes the tile now, without waiting for the card to come into view. Otherwise the
        // childCount of 0 below would prove nothing, there being no tile to hide.
        card->showPreview();
        QVERIFY(card->findChild<WidgetTile *>());
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(card);
        QVERIFY(button);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), u"Add CPU"_s);
        QCOMPARE(button->childCount(), 0);
        QVERIFY(button->state().focusable);
        QVERIFY(button->actionInterface());
        QCOMPARE(button->actionInterface()->actionNames(),
                 QStringList { QAccessibleActionInterface::pressAction() });

        const qsizetype before = library.store().widgets().size();
        // Pressed through the accessibility interface, with no mouse or key event, and the widget
        // must be in the store as soon as the call returns.
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(library.store().widgets().size(), before + 1);
        QVERIFY(card->focusPolicy() & Qt::TabFocus);
        for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return }) {
            QTest::keyClick(card, key);
        }
        // One from the action and one from each of the two keys make before + 3.
        QCOMPARE(library.store().widgets().size(), before + 3);
        QCOMPARE(library.store().widgets().constLast().kind, u"cpu"_s);
    }

    void aFullDockShowsTheStoresMessageAndNoNotice()
    {
        Library library;
        DockConfiguration configuration = library.store().config();
        // A reference into the local copy of the configuration: the store sees nothing of the
        // added widgets until setConfig below.
        QList<DockWidget> &widgets = configuration.profiles[configuration.activeIndex()].widgets;
        // Fills up to the limit exactly, so the next widget is the first one to be refused. Each
        // filler gets its own id.
        while (widgets.size() < DockConfiguration::maximumWidgets) {
            widgets.append(DockWidget { QUuid::createUuid(), u"dockSpace"_s, {}, {} });
        }
        library.store().setConfig(configuration);

        library.view->setSearch(u"cpu"_s);
        QTest::mouseClick(cardWithId(*library.view, u"cpu"_s), Qt::LeftButton);
        QCOMPARE(library.store().widgets().size(), DockConfiguration::maximumWidgets);
        QCOMPARE(library.store().error(), std::optional(u"This dock already has 150 widgets."_s));
        QVERIFY(!library.view->added());
        QVERIFY(library.view->findChild<QWidget *>(u"notice"_s)->isHidden());
    }

    // The paths are built from the temporary home, which exists by the time the data function
    // runs. The Projects.2024 folder is not created here, so its title has to come from the path
    // alone.
    void pickersAskForAnAppOrAFolderFirst_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("directories");
        QTest::addColumn<bool>("applications");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");

        QTest::newRow("app") << u"more.apps"_s << false << true
                             << m_home.filePath(u"system/applications/org.gnome.Calculator.desktop"_s)
                             << u"appLauncher"_s << u"Calculator"_s;
        // A folder's name loses what follows its last dot, as a file's would.
        QTest::newRow("folder") << u"more.folders"_s << true << false << m_home.filePath(u"Projects.2024"_s)
                                << u"folderLauncher"_s << u"Projects"_s;
    }

    void pickersAskForAnAppOrAFolderFirst()
    {
        QFETCH(QString, card);
        QFETCH(bool, directories);
        QFETCH(bool, applications);
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(QString, title);

        Library library;
        const int before = int(library.store().widgets().size());
        library.view->setCategory(applications ? u"Apps"_s : u"Folders"_s);
        LibraryCard *picker = cardWithId(*library.view, card);
        QVERIFY(picker);

        // A cancelled panel adds nothing and leaves the notice alone.
        QTest::mouseClick(picker, Qt::LeftButton);
        QCOMPARE(library.picker.requests.size(), 1);
        // Copied out of the list, because the second click below appends to it and could move its
        // elements.
        const FilePicker::Request request = library.picker.requests.first();
        QCOMPARE(request.directories, directories);
        QCOMPARE(request.applications, applications);
        QVERIFY(!request.multiple && !request.save);
        // The panel is answered before the click is over.
        QVERIFY(request.modal);
        // Named for what it does; a folder is looked for from home, an app where apps are kept.
        QCOMPARE(request.prompt, u"Add to Dock"_s);
        // homePath() follows HOME, so the folder expected here is the temporary one set in
        // initTestCase.
        QCOMPARE(request.startFolder, applications ? QString() : QDir::homePath());
        QCOMPARE(library.store().widgets().size(), before);
        QVERIFY(!library.view->added());

        // Asks a second time and so replaces the unanswered callback; the answer below belongs to
        // this request.
        QTest::mouseClick(picker, Qt::LeftButton);
        library.picker.answer({ path });
        const QList<DockWidget> widgets = library.store().widgets();
        QCOMPARE(widgets.size(), before + 1);
        QCOMPARE(widgets.last().kind, kind);
        QCOMPARE(widgets.last().title, title);
        // The options keep the full path, with the ".2024" that the title drops, as the title
        // could not lead back to the folder.
        QCOMPARE(widgets.last().options, (QMap<QString, QString> { { u"path"_s, path } }));
        // The notice names what was added, not the card.
        QCOMPARE(library.view->added(), std::optional(title));
    }

    // The close button's "xmark" is set in 9-point bold: as large as the regular 9-point mark,
    // its strokes heavier.
    void theCloseMarkIsBold()
    {
        Library library;
        auto *close = library.view->findChild<QAbstractButton *>(u"close"_s);
        QVERIFY(close);
        QImage shown(close->size() * 2, QImage::Format_ARGB32_Premultiplied);
        shown.setDevicePixelRatio(2);
        shown.fill(Qt::transparent);
        close->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
        // The mark only: the circle behind it is a faint tint.
        const auto markOf = [](const QImage &image) {
            // Counts the pixels more than half opaque and grows a rectangle around them. The count
            // stands for the weight of the strokes and the rectangle for the size of the mark.
            int pixels = 0;
            QRect bounds;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) > 128) {
                        ++pixels;
                        bounds |= QRect(x, y, 1, 1);
                    }
                }
            }
            return std::pair(pixels, bounds);
        };
        // The same size and density as the button's picture, so that pixel counts of the two can
        // be compared directly.
        QImage regular(shown.size(), QImage::Format_ARGB32_Premultiplied);
        regular.setDevicePixelRatio(2);
        regular.fill(Qt::transparent);
        {
            // Lives in its own block so that painting has ended before the picture is read.
            QPainter painter(&regular);
            const double side = SymbolCatalog::side(9);
            QRectF box(0, 0, side, side);
            box.moveCenter(QRectF(close->rect()).center());
            SymbolCatalog::shared().draw(painter, box, u"xmark"_s, Qt::black);
        }
        const auto [boldPixels, boldBounds] = markOf(shown);
        const auto [regularPixels, regularBounds] = markOf(regular);
        // With an empty reference the weight check below would pass for nearly any mark.
        QVERIFY(regularPixels > 0);
        QVERIFY2(std::abs(boldBounds.height() - regularBounds.height()) <= 1,
                 qPrintable(u"%1 against %2"_s.arg(boldBounds.height()).arg(regularBounds.height())));
        // If the regular mark has 40 pixels, the button's must have more than 50.
        QVERIFY2(boldPixels > regularPixels * 1.25,
                 qPrintable(u"%1 against %2"_s.arg(boldPixels).arg(regularPixels)));
    }

    // The shell keeps one library for the process: shown again, it is the same window with the
    // same category, search and notice. The close button and Escape close it.
    void theShellKeepsOneLibrary()
    {
        // The store and picker come before the windows that are given them, so they are destroyed
        // after them.
        TestStore test;
        AppStore &store = test.create();
        ScriptedPicker picker;
        ShellWindows windows(store, picker);
        windows.showLibrary();
        QWidget *window = windows.libraryWindow();
        QVERIFY(window && window->isVisible());
        auto *view = window->findChild<WidgetLibraryView *>();
        QVERIFY(view);
        view->setCategory(u"System"_s);
        view->setSearch(u"cpu"_s);
        // Adds a widget so that there is a notice whose survival can be checked once the window is
        // shown again.
        QTest::mouseClick(cardWithId(*view, u"cpu"_s), Qt::LeftButton);

        auto *close = window->findChild<QAbstractButton *>(u"close"_s);
        QVERIFY(close);
        QCOMPARE(close->accessibleName(), u"Close widget library"_s);
        close->click();
        QVERIFY(!window->isVisible());

        windows.showLibrary();
        // The same pointers as before: closing must hide the window and not delete it, or the view
        // held here would dangle.
        QCOMPARE(windows.libraryWindow(), window);
        QCOMPARE(window->findChild<WidgetLibraryView *>(), view);
        QCOMPARE(view->category(), u"System"_s);
        QCOMPARE(view->search(), u"cpu"_s);
        QCOMPARE(view->added(), std::optional(u"CPU"_s));

        // The key press is sent once the window is active, since Qt matches shortcuts only in the
        // active window. The check after it waits, as the window need not be gone when keyClick
        // returns.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
    }
};

// Creates the application, then runs the private slots in the order they are declared. The moc
// file is included below because a class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(WidgetLibraryViewTest)
#include "WidgetLibraryViewTest.moc"
