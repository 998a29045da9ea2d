/*
 * Tests the tiles and panel sections for notes, mail and contacts with fake sources in place of
 * the real ones. A fixture sets the fakes, creates the store and adds one widget; a test then
 * gives the fakes their answers, starts a read and waits for it, since reads finish through the
 * event loop. Tile and panel show what the store's one reader holds, so a read made before a panel
 * opens appears in it as well. Favorites are kept apart from that data, as contact ids on separate
 * lines of a widget option, and the last tests follow a pressed star into that stored text.
 */
#include "model/configuration/WidgetOperations.h"
#include "model/dock/DockMetrics.h"
#include "model/routines/FavoriteContacts.h"
#include "services/routines/NativeProductivity.h"
#include "support/FakeProductivitySources.h"
#include "support/TestStore.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/routines/ContactListView.h"
#include "ui/routines/NativeProductivityPanel.h"
#include "ui/routines/NativeProductivityTile.h"
#include "ui/theme/Spinner.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/Theme.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for the retrying checks. They go on as soon as their condition
// holds, so a large value costs time only when a test fails.
constexpr int wait = 20000;

// Phone and email are empty unless given, so a test names only the fields it is about.
ContactCard card(const QString &id, const QString &name, const QString &phone = {}, const QString &email = {})
{
    return ContactCard { id, name, phone, email, std::nullopt };
}

// A store whose reader reads fake sources, with one widget of the kind in its active profile.
struct Fixture
{
    TestStore t;
    FakeNotes notes;
    FakeMail mail;
    FakeContacts contacts;
    AppStore *store = nullptr;
    QUuid id;

    explicit Fixture(const QString &kind, const QMap<QString, QString> &options = {})
    {
        // The fakes are set before `create()`, so the store's reader has them from the start.
        t.environment.notes = &notes;
        t.environment.mail = &mail;
        t.environment.contacts = &contacts;
        store = &t.create();
        store->add(kind);
        DockWidget added = store->widgets().constLast();
        // Merged into the options the new widget already has: the same keys are replaced, others
        // stay. `added` is a copy, so `update()` is what stores the change.
        added.options.insert(options);
        store->update(added);
        id = added.id;
    }

    NativeProductivity &reader() const { return store->productivity(); }
    // Looks the widget up in the store at each call, so it shows the options as they are now. The
    // lookup is dereferenced without a check, so the widget must still be there.
    DockWidget widget() const { return *WidgetOperations::find(store->config(), id); }

    // Starts the read that belongs to the key and returns when it has ended, with data or an
    // error. Any key other than "notes" and "mail" reads the contacts.
    void read(const QString &key)
    {
        NativeProductivity &service = reader();
        if (key == "notes") {
            service.connectNotes();
        } else if (key == "mail") {
            service.connectMail();
        } else {
            service.connectContacts();
        }
        // The key leaves `loading()` when its read is over. The wait only works if the connect
        // call has put it there before returning; otherwise it would end at once.
        QTRY_VERIFY_WITH_TIMEOUT(!service.loading().contains(key), wait);
    }
};

} // namespace

class NativeProductivityViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tileLines_data()
    {
        // An empty `read` column means the line is taken before any read.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("favorites");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("line");
        QTest::newRow("unread before a read") << "mailUnreadSummary"
                                              << ""
                                              << ""
                                              << "Connect Mail";
        // A count of zero is a result: once mail was read the line says so instead of asking to
        // connect.
        QTest::newRow("no unread mail") << "mailUnreadSummary"
                                        << ""
                                        << "mail"
                                        << "0 unread";
        QTest::newRow("latest before a read") << "mailLatest"
                                              << ""
                                              << ""
                                              << "Connect Mail";
        QTest::newRow("latest subject") << "mailLatest"
                                        << ""
                                        << "mail"
                                        << "First subject";
        // The note has been read but has no title, and the line goes back to the prompt instead of
        // using the body.
        QTest::newRow("untitled note") << "notesLatest"
                                       << ""
                                       << "notes"
                                       << "Connect Notes";
        // The option lists e to a, and the fake answers E, C, A, B, D, yet the line reads A, B, C.
        // Its order is thus neither of those but the reader's, by name, and it stops after three.
        // "gone" belongs to no contact and is passed over.
        QTest::newRow("favourites in reader order") << "phoneQuickContacts"
                                                    << "e\nd\nc\nb\na\ngone"
                                                    << "contacts"
                                                    << "A · B · C";
        // A favorite that matches no contact leaves nothing to show, so the prompt is the same as
        // for no favorites.
        QTest::newRow("favourites not read") << "phoneQuickContacts"
                                             << "gone"
                                             << "contacts"
                                             << "Choose favorites";
        QTest::newRow("contacts not read yet") << "phoneQuickContacts"
                                               << "a"
                                               << ""
                                               << "Choose favorites";
    }

    void tileLines()
    {
        QFETCH(QString, kind);
        QFETCH(QString, favorites);
        QFETCH(QString, read);
        QFETCH(QString, line);
        Fixture f(kind, { { "favorites", favorites } });
        // The three fakes get answers in each case, and only the one named by `read` is read. The
        // cases without a read therefore prove that nothing appears early. The unread count is
        // separate from the list: it is 0 here beside two messages.
        f.mail.answer(MailboxRead { 0, { { "<1@x>", "First subject", "A" }, { "<2@x>", "Second", "B" } } });
        f.notes.answer(LatestNote { "memo", "", "A body without a title" });
        f.contacts.answer({ card("e", "E"), card("c", "C"), card("a", "A"), card("b", "B"), card("d", "D") });
        if (!read.isEmpty()) {
            f.read(read);
        }
        QCOMPARE(NativeProductivityTile::line(f.widget(), f.reader()), line);
    }

    // However long the text, the line takes at most two rows of the tile.
    void tileLineTakesAtMostTwoRows()
    {
        Fixture f("notesLatest");
        f.notes.answer(LatestNote { "memo", QString("A very long note title ").repeated(20), "" });
        f.read("notes");
        const NativeProductivityTile tile(f.widget(), f.reader());
        // The title has 460 characters, far more than fits, so the rows must reach the limit
        // exactly. The width is that of a 170 wide tile less the inset on both sides.
        QCOMPARE(tile.rows(170 - 2 * DockMetrics::tileInset).size(), NativeProductivityTile::lineRows);
        QImage image(170, int(DockMetrics::tileHeight), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The picture isn't examined; this runs the painting code with a text that is too long for
        // the tile.
        tile.paint(painter, QRectF(QPointF(), image.size()), ColorScheme::light);
    }

    void panelShowsTheFamilysSection_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("notes") << "notesLatest"
                               << "notes"
                               << "Connect Notes…";
        QTest::newRow("mail latest") << "mailLatest"
                                     << "mail"
                                     << "Connect / Refresh Mail…";
        QTest::newRow("mail unread") << "mailUnreadSummary"
                                     << "mail"
                                     << "Connect / Refresh Mail…";
        QTest::newRow("quick contacts") << "phoneQuickContacts"
                                        << "contacts"
                                        << "Connect / Refresh Contacts…";
    }

    void panelShowsTheFamilysSection()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QString, button);
        Fixture f(kind);
        WidgetPanel panel(f.id, *f.store, f.widget());
        panel.show();
        auto *section = qobject_cast<NativeProductivityPanel *>(panel.content());
        QVERIFY(section);
        QCOMPARE(section->sourceKey(), key);
        // Just one of these three comparisons expects true in each case, so a section of another
        // source left visible would fail.
        QCOMPARE(section->notesSection()->isVisible(), key == "notes");
        QCOMPARE(section->mailSection()->isVisible(), key == "mail");
        QCOMPARE(section->contactsSection()->isVisible(), key == "contacts");
        // Before the first read: no count, no note, no progress, no error.
        QVERIFY(!section->unreadLabel()->isVisible());
        QVERIFY(!section->noteBody()->isVisible());
        QVERIFY(!section->progress()->isVisible());
        QVERIFY(!section->errorLabel()->isVisible());
        // The section's one button, in the standard style: a plain push button, not an accent-filled one.
        QList<QPushButton *> shown;
        // `findChildren` goes through all descendants, the hidden sections' buttons included, so
        // the visible ones are picked out first.
        for (QPushButton *candidate : section->findChildren<QPushButton *>()) {
            if (candidate->isVisible()) {
                shown.append(candidate);
            }
        }
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->text(), button);
        // Comparing the meta-objects demands QPushButton itself; a `qobject_cast` would let a
        // subclass pass.
        QCOMPARE(shown.first()->metaObject(), &QPushButton::staticMetaObject);
    }

    // Pressing the section's button reads; progress shows while it runs, then the data or the
    // error in its place.
    void panelReadsAndShowsWhatCame()
    {
        Fixture f("mailUnreadSummary");
        WidgetPanel panel(f.id, *f.store, f.widget());
        panel.show();
        auto &section = *qobject_cast<NativeProductivityPanel *>(panel.content());
        // The first subject looks like markup and both messages carry the id "2", for the checks
        // on plain text and on the number of rows.
        f.mail.answer(MailboxRead { 4, { { "2", "<b>Not bold</b>", "Eve" }, { "2", "Same id", "Bob" } } });
        // Holds the read open, so the progress can be checked without racing against its end.
        f.mail.setHanging(true);
        const QList<QPushButton *> buttons = section.mailSection()->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1);
        buttons.first()->click();
        QVERIFY(section.progress()->isVisible());
        QVERIFY(section.progress()->isTurning());
        f.mail.setHanging(false);
        QTRY_VERIFY_WITH_TIMEOUT(!section.progress()->isVisible(), wait);
        QCOMPARE(section.unreadLabel()->text(), "4 unread");
        // A QLabel left at its default would guess the format and could take text with tags for
        // rich text.
        QCOMPARE(section.unreadLabel()->textFormat(), Qt::PlainText);
        // The count stands out in the desktop's title 2 style, bold, like the water and habit counts.
        QCOMPARE(QFontInfo(section.unreadLabel()->font()).pixelSize(), 17);
        QCOMPARE(section.unreadLabel()->font().weight(), QFont::Bold);
        // Both rows, though their ids are one.
        QCOMPARE(section.mailRows().size(), 2);
        // The tags come through as typed, so the subject was neither rendered nor stripped.
        QCOMPARE(section.mailRows().first()->accessibleName(), "<b>Not bold</b>");

        f.mail.fail("No mail folder was found.");
        buttons.first()->click();
        QTRY_VERIFY_WITH_TIMEOUT(section.errorLabel()->isVisible(), wait);
        QCOMPARE(section.errorLabel()->text(), "No mail folder was found.");
        // The failed read shows its error but doesn't clear the rows of the read before it.
        QCOMPARE(section.mailRows().size(), 2);
    }

    // Each row is as tall as its subject's lines make it at the width it is shown at, so the
    // gaps between rows are even whether a subject takes one line or two.
    void mailRowsHaveEvenGaps()
    {
        Fixture f("mailUnreadSummary");
        WidgetPanel panel(f.id, *f.store, f.widget());
        panel.show();
        auto &section = *qobject_cast<NativeProductivityPanel *>(panel.content());
        // Long and short subjects alternate, so rows 0 and 2 should wrap while rows 1 and 3 stay
        // on one line. The height comparisons below rely on this pattern.
        f.mail.answer(MailboxRead {
            4,
            { { "1", "Re: Plans for the weekend and the long list of things we said we would finally do",
                "Dan" },
              { "2", "Tickets", "Ann" },
              { "3", "The quarterly figures for the northern region are ready for your review before Monday",
                "Bob" },
              { "4", "Lunch on Friday?", "Eve" } } });
        f.read("mail");
        const QList<QWidget *> rows = section.mailRows();
        QCOMPARE(rows.size(), 4);
        // Climbs from the row to the list, then to the viewport, then to the QScrollArea, which
        // keeps its widget inside the viewport. Another layer in between would make the cast null,
        // and the next check would report it.
        auto *scroll
            = qobject_cast<QScrollArea *>(rows.first()->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        // The rows get their heights when the layout is worked out, which may need a few turns of
        // the event loop.
        QTRY_VERIFY(rows.at(0)->height() > rows.at(1)->height());
        for (QWidget *row : rows) {
            QTRY_COMPARE(row->height(), row->heightForWidth(row->width()));
        }
        QCOMPARE(rows.at(1)->height(), rows.at(3)->height());
        QCOMPARE(rows.at(0)->height(), rows.at(2)->height());
        // `bottom()` is the last pixel inside the row, so each difference is the gap plus one: a
        // row at 0 with height 40 ends at 39, and one touching it at 40 gives 1. The extra one is
        // on both sides and cancels out.
        for (qsizetype i = 2; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i)->y() - rows.at(i - 1)->geometry().bottom(),
                     rows.at(1)->y() - rows.at(0)->geometry().bottom());
        }
        // The list asks for just the rows' room, so rows that fit need no scrolling.
        int total = 0;
        for (QWidget *row : rows) {
            total += row->height();
        }
        // Must hold for the next check to make sense: only while the rows fit under the limit can
        // the list ask for their full height.
        QVERIFY(total <= NativeProductivityPanel::mailLimit);
        // `total` adds up row heights alone, so the size asked for has no room for gaps or
        // margins.
        QTRY_COMPARE(scroll->sizeHint().height(), total);
    }

    void notesSectionShowsTheNote()
    {
        Fixture f("notesLatest");
        WidgetPanel panel(f.id, *f.store, f.widget());
        panel.show();
        auto &section = *qobject_cast<NativeProductivityPanel *>(panel.content());
        QCOMPARE(section.notesButton()->text(), "Connect Notes…");
        f.notes.answer(LatestNote { "memo", "Plans", "Line one\nLine two" });
        f.read("notes");
        QCOMPARE(section.noteTitle()->text(), "Plans");
        QCOMPARE(section.noteBody()->toPlainText(), "Line one\nLine two");
        QVERIFY(section.noteBody()->isReadOnly());
        // Two lines stay under the limit, so the body's height follows its text and isn't fixed at
        // the maximum.
        const int shortHeight = section.noteBody()->height();
        QVERIFY(shortHeight < NativeProductivityPanel::noteLimit);

        // A long note scrolls within the limit.
        f.notes.answer(LatestNote { "memo", "Plans", QString("Line\n").repeated(500) });
        f.read("notes");
        // Exactly the limit, not merely below it: the 500 lines would need more, and the rest is
        // reached by scrolling.
        QCOMPARE(section.noteBody()->height(), NativeProductivityPanel::noteLimit);
        QCOMPARE(section.notesButton()->text(), "Refresh Latest Note");
    }

    void searchMatchesNamesOnly_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        // An empty query keeps all contacts. They come sorted by name, although the fake answers
        // with Zed first.
        QTest::newRow("empty") << "" << QStringList { "Ann Lee", "Bob", "JOANNA", "Zed" };
        // Matches at the start of "Ann Lee" and inside "JOANNA". Zed and Bob have "ann" in their
        // email addresses only and must stay out.
        QTest::newRow("ann in any case") << "ann" << QStringList { "Ann Lee", "JOANNA" };
        // The query isn't trimmed: a single space finds the one name that contains a space.
        QTest::newRow("one space") << " " << QStringList { "Ann Lee" };
        // 555 is Ann Lee's phone number, which the search leaves alone.
        QTest::newRow("phone digits") << "555" << QStringList {};
    }

    void searchMatchesNamesOnly()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        Fixture f("phoneQuickContacts");
        f.contacts.answer({ card("1", "Zed", "", "ann@example.com"), card("2", "JOANNA"),
                            card("3", "Ann Lee", "555"), card("4", "Bob", "", "joanna@example.com") });
        // Read before the panel exists, so the section has to fill its list from data already
        // there and not only from a change.
        f.read("contacts");
        WidgetPanel panel(f.id, *f.store, f.widget());
        panel.show();
        auto &section = *qobject_cast<NativeProductivityPanel *>(panel.content());
        // The list is read right after this without a wait, so filtering has to happen while the
        // text is being set.
        section.search()->setText(query);
        QStringList shown;
        for (const ContactSummary &contact : section.contactList()->contacts()) {
            shown.append(contact.name);
        }
        QCOMPARE(shown, names);
    }

    // Contacts stand the default spacing apart, each row padded 4 points above and below, and
    // the list is as tall as its rows without a spacing after the last.
    void contactRowsStandTheDefaultSpacingApart()
    {
        Fixture f("phoneQuickContacts");
        f.contacts.answer({ card("1", "Ann Lee", "555"), card("2", "Bob"), card("3", "Zed") });
        f.read("contacts");
        WidgetPanel panel(f.id, *f.store, f.widget());
        panel.show();
        // The rectangles below depend on the final layout, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        ContactListView &list = *qobject_cast<NativeProductivityPanel *>(panel.content())->contactList();
        QCOMPARE(list.contacts().size(), 3);
        const QRect first = list.starRect(0);
        const QRect second = list.starRect(1);
        const QRect third = list.starRect(2);
        // `bottom()` is one less than the edge where the row ends, hence the + 1; without it the
        // spacing would come out one too large.
        QCOMPARE(second.top() - (first.bottom() + 1), Theme::defaultSpacing);
        QCOMPARE(third.top() - (second.bottom() + 1), Theme::defaultSpacing);
        const double text = TextStyle::of(Theme::NamedStyle::headline).lineHeight()
            + TextStyle::of(Theme::NamedStyle::caption).lineHeight();
        // The taller of the photo and the two text lines decides, rounded up to whole pixels
        // before the padding is added twice. A star's rectangle has the full height of its row.
        QCOMPARE(first.height(),
                 int(std::ceil(std::max<double>(ContactListView::photoSide, text)))
                     + 2 * ContactListView::rowPadding);
        QCOMPARE(first.top(), 0);
        // Three rows with two spacings between them: the viewport ends where the last row does.
        QCOMPARE(list.viewport()->height(), third.bottom() + 1);
        QVERIFY(!list.verticalScrollBar()->isVisible());
    }

    void toggleRewritesFavorites_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("after");
        QTest::newRow("appends") << "a\nb"
                                 << "c"
                                 << "a\nb\nc";
        QTest::newRow("removes") << "a\nb\nc"
                                 << "b"
                                 << "a\nc";
        // Both copies of "a" go. If one stayed, the contact would still be a favorite after the
        // press.
        QTest::newRow("clears a doubled id") << "a\nb\na"
                                             << "a"
                                             << "b";
        // Splitting gives empty entries before "a", between "a" and "b" and after "b"; they are
        // dropped while "c" goes to the end.
        QTest::newRow("drops blank lines") << "\na\n\nb\n"
                                           << "c"
                                           << "a\nb\nc";
        QTest::newRow("leaves the option empty") << "a"
                                                 << "a"
                                                 << "";
    }

    void toggleRewritesFavorites()
    {
        QFETCH(QString, before);
        QFETCH(QString, id);
        QFETCH(QString, after);
        QCOMPARE(FavoriteContacts::toggled(before, id), after);
        // Whatever the text looked like before, one toggle has to reverse the membership of the
        // id.
        QCOMPARE(FavoriteContacts::contains(after, id), !FavoriteContacts::contains(before, id));
    }

    // A star pressed in the panel of a widget in a profile other than the active one (another
    // display's) is stored, and the option stays present when emptied.
    void starOfAnotherProfileIsStored()
    {
        Fixture f("phoneQuickContacts");
        f.contacts.answer({ card("a", "Ann Lee"), card("b", "Bob") });
        f.read("contacts");
        // A copy: the second profile is added to it, and the store learns of it through
        // `setConfig()`.
        DockConfiguration config = f.store->config();
        DockProfile other = config.profiles.first();
        // The copied profile needs ids of its own, for itself and for its widget below, since the
        // widget is looked up in the whole configuration by id alone.
        other.id = QUuid::createUuid();
        other.name = "Side display";
        other.widgets = { DockWidget { QUuid::createUuid(), "phoneQuickContacts", {}, {} } };
        config.profiles.append(other);
        f.store->setConfig(config);
        const DockWidget side = other.widgets.first();

        WidgetPanel panel(side.id, *f.store, side);
        panel.show();
        auto &section = *qobject_cast<NativeProductivityPanel *>(panel.content());
        QCOMPARE(section.contactList()->contacts().size(), 2);
        // The click goes to the viewport because that is where a scroll area gets its mouse
        // events, and `starRect` is measured there. Row 1 is Bob, whose id is "b".
        QTest::mouseClick(section.contactList()->viewport(), Qt::LeftButton, {},
                          section.contactList()->starRect(1).center());
        QCOMPARE(WidgetOperations::find(f.store->config(), side.id)->options.value("favorites"), "b");
        QVERIFY(section.isFavorite("b"));
        // The second toggle takes "b" out again and leaves the list of favorites empty.
        section.toggle("b");
        const DockWidget stored = *WidgetOperations::find(f.store->config(), side.id);
        // Checked apart from the value, because `value()` gives an empty string for a missing
        // option as well.
        QVERIFY(stored.options.contains("favorites"));
        QCOMPARE(stored.options.value("favorites"), "");
    }
};

QTEST_MAIN(NativeProductivityViewsTest)
#include "NativeProductivityViewsTest.moc"
