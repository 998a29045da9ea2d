/*
 * Paints the reminders tile into a recorder instead of a window and compares the texts, frames and
 * colours that arrive there with expected ones. The table-driven tests go through one helper,
 * which chooses the reminders for a kind at a given instant, builds the view and paints it. Tests
 * of the clock, of narrow widths and of the ring's pixels build the view directly, because they
 * have to repaint it or paint it elsewhere. The last test reads a calendar file through the store,
 * to show when a new list is chosen and when the view only moves on. Due dates are worked out from
 * one fixed instant, so a change to it shifts what counts as overdue throughout.
 */
#include "ui/routines/ReminderPreview.h"

#include "model/dock/DockMetrics.h"
#include "model/faces/ReminderFace.h"
#include "model/time/CalendarSelection.h"
#include "support/IcsCalendarBackend.h"
#include "support/PaintRecorder.h"
#include "support/TestStore.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/host/WidgetTileContent.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// 14:30 on Thursday 10 December 2026, in the tests' time zone (UTC).
const QDateTime now(QDate(2026, 12, 10), QTime(14, 30), Qt::LocalTime);
// The area the view itself fills: 180 points less the inset on the left and on the right, at the
// full tile height.
const QSizeF tileSize(180 - 2 * DockMetrics::tileInset, DockMetrics::tileHeight);

// The title doubles as the identifier, so reminders that must differ need different titles. A date
// without a time means due at no particular time that day, and neither means no due date at all.
CalendarReminder dueAt(const QString &title, std::optional<QDate> date, std::optional<QTime> time = {},
                       const QString &list = u"Home"_s)
{
    CalendarReminder reminder;
    reminder.identifier = title;
    reminder.title = title;
    reminder.dueDate = date;
    reminder.dueTime = time;
    reminder.listTitle = list;
    return reminder;
}

// Against the fixed 14:30, a time such as 9:00 gives an overdue reminder and 17:00 one still
// ahead.
CalendarReminder dueToday(const QString &title, QTime time, const QString &list = u"Home"_s)
{
    return dueAt(title, now.date(), time, list);
}

// What a painting left behind, copied out of the recorder so that it outlives it: the texts in
// drawing order, and the marks with their frames and colours.
struct Drawn
{
    QStringList texts;
    QList<PaintRecorder::Mark> marks;
};

// Selects for the kind as the store does, then draws the tile at the instant.
Drawn render(const QString &kind, const QList<CalendarReminder> &all, bool authorized = true,
             const QDateTime &at = now, bool reachable = true)
{
    const DockWidget widget { QUuid::createUuid(), kind, {}, {} };
    // The same instant chooses the list and goes to the view, so that the choice and the overdue
    // marks agree.
    const ReminderPreview view(
        widget, CalendarSelection::visibleReminders(kind, all, at, QTimeZone::systemTimeZone()), at,
        authorized, reachable);
    PaintRecorder recorder(tileSize.toSize());
    QPainter painter(&recorder);
    view.paint(painter, QRectF(QPointF(), tileSize), ColorScheme::light);
    // Painting has to be finished before the recorder is read.
    painter.end();
    return { recorder.texts(), recorder.marks() };
}

} // namespace

// Qt Test fills the table from the function ending in _data, then runs the test of the same name
// once for each row. The class has no members, so no test depends on what another one left behind.
class ReminderPreviewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsKindListAndInstant_data();
    void drawsKindListAndInstant();
    void saysWhyNothingIsListed_data();
    void saysWhyNothingIsListed();
    void outsideTitlesStayOneLine_data();
    void outsideTitlesStayOneLine();
    void marksOverdueAtTheNextMinute();
    void keepsItsGaps();
    void ringIsStrokedOnItsFrame();
    void todaysListIsChosenAgainOnTheNextDay();
};

void ReminderPreviewTest::drawsKindListAndInstant_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<CalendarReminder>>("reminders");
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QStringList>("texts");

    const QList<CalendarReminder> fiveToday {
        dueToday(u"Pay rent"_s, QTime(9, 0)), dueToday(u"Call Ana"_s, QTime(12, 15)),
        dueToday(u"Gym"_s, QTime(17, 0)), dueToday(u"Read"_s, QTime(20, 0)), dueToday(u"Plan"_s, QTime(22, 0))
    };
    // All five are counted but only two get a row. 9:00 and 12:15 lie before 14:30, so both rows
    // are marked.
    QTest::newRow("today, five, two passed")
        << u"remindersToday"_s << fiveToday << true << now
        << QStringList { u"DUE TODAY"_s, u"5"_s, u"Pay rent"_s, u"Overdue"_s, u"Call Ana"_s, u"Overdue"_s };
    // Without the first two, 17:00, 20:00 and 22:00 remain: the count is 3, two rows are drawn,
    // and nothing is overdue.
    QTest::newRow("today, first two still ahead")
        << u"remindersToday"_s << fiveToday.mid(2) << true << now
        << QStringList { u"DUE TODAY"_s, u"3"_s, u"Gym"_s, u"Read"_s };
    // A single reminder is drawn without a count.
    QTest::newRow("agenda, one") << u"remindersAgenda"_s << QList { dueToday(u"Gym"_s, QTime(17, 0)) } << true
                                 << now << QStringList { u"REMINDERS"_s, u"Gym"_s };

    // Day 0 falls on 11 December, so none of the ten is due on the fixed day. That serves two
    // rows: the next reminder is Task 0, and today's tile has nothing to list.
    QList<CalendarReminder> ten;
    for (int day = 0; day < 10; ++day) {
        ten.append(dueAt(u"Task %1"_s.arg(day), now.date().addDays(day + 1), QTime(8, 0), u"Work"_s));
    }
    // Ten candidates still give one title and no count; the name of its list follows instead.
    QTest::newRow("next of ten, with its list") << u"remindersNext"_s << ten << true << now
                                                << QStringList { u"NEXT REMINDER"_s, u"Task 0"_s, u"Work"_s };
    // The line feed and the tab in the list name each come out as one space.
    QTest::newRow("list name on one line")
        << u"remindersNext"_s << QList { dueAt(u"Plan"_s, {}, {}, u"Work\nshared\tlist"_s) } << true << now
        << QStringList { u"NEXT REMINDER"_s, u"Plan"_s, u"Work shared list"_s };
    // An empty title and an empty list name are each replaced by a general word, so neither line
    // is blank.
    QTest::newRow("untitled, without a list")
        << u"remindersNext"_s << QList { dueAt(QString(), {}, {}, QString()) } << true << now
        << QStringList { u"NEXT REMINDER"_s, u"Reminder"_s, u"Reminders"_s };

    const QList<CalendarReminder> atTheInstant { dueToday(u"Now"_s, QTime(14, 30)) };
    // Due at 14:30 and drawn at 14:30 is not overdue yet; the next row draws the same reminder at
    // 14:31, and there it is.
    QTest::newRow("due at the instant")
        << u"remindersAgenda"_s << atTheInstant << true << now << QStringList { u"REMINDERS"_s, u"Now"_s };
    QTest::newRow("a minute after") << u"remindersAgenda"_s << atTheInstant << true << now.addSecs(60)
                                    << QStringList { u"REMINDERS"_s, u"Now"_s, u"Overdue"_s };
    // A reminder with only a date has the whole day: it stays unmarked here and at 23:59:59 in the
    // next row, and is overdue once its day is past.
    QTest::newRow("date only, today") << u"remindersToday"_s << QList { dueAt(u"Today"_s, now.date()) }
                                      << true << now << QStringList { u"DUE TODAY"_s, u"Today"_s };
    QTest::newRow("date only, today, just before midnight")
        << u"remindersAgenda"_s << QList { dueAt(u"Today"_s, now.date()) } << true
        << QDateTime(now.date(), QTime(23, 59, 59)) << QStringList { u"REMINDERS"_s, u"Today"_s };
    // Today's tile also keeps what is left from earlier days, marked as overdue.
    QTest::newRow("date only, yesterday")
        << u"remindersToday"_s << QList { dueAt(u"Yesterday"_s, now.date().addDays(-1)) } << true << now
        << QStringList { u"DUE TODAY"_s, u"Yesterday"_s, u"Overdue"_s };
    // With no due date there is nothing to be late for, so the agenda lists it unmarked.
    QTest::newRow("without a due date") << u"remindersAgenda"_s << QList { dueAt(u"Someday"_s, {}) } << true
                                        << now << QStringList { u"REMINDERS"_s, u"Someday"_s };

    QTest::newRow("authorised, empty") << u"remindersAgenda"_s << QList<CalendarReminder>() << true << now
                                       << QStringList { u"REMINDERS"_s, u"All caught up"_s };
    // The reminders exist but start tomorrow, so the tile reads the same as with no reminders at
    // all.
    QTest::newRow("today, all due later")
        << u"remindersToday"_s << ten << true << now << QStringList { u"DUE TODAY"_s, u"All caught up"_s };
    QTest::newRow("not authorised") << u"remindersNext"_s << QList<CalendarReminder>() << false << now
                                    << QStringList { u"NEXT REMINDER"_s, u"Enable access"_s };
}

void ReminderPreviewTest::drawsKindListAndInstant()
{
    QFETCH(QString, kind);
    QFETCH(QList<CalendarReminder>, reminders);
    QFETCH(bool, authorized);
    QFETCH(QDateTime, at);
    QFETCH(QStringList, texts);

    const Drawn drawn = render(kind, reminders, authorized, at);
    QCOMPARE(drawn.texts, texts);

    const QColor orange = ThemeColor::hue(ThemeColor::Hue::orange).resolve(ColorScheme::light);
    const QRectF tile(QPointF(), tileSize);
    // Symbols are held to the tile's bounds as well as texts; the colour is compared for texts
    // only.
    for (const PaintRecorder::Mark &mark : drawn.marks) {
        QVERIFY2(tile.contains(mark.rect), qPrintable(mark.text));
        // Which texts should be orange is told by their wording, so a row must not use "Overdue"
        // or the caption as a title.
        const bool marked = mark.text == u"Overdue"_s || mark.text == ReminderFace::caption(kind)
            || mark.kind == PaintRecorder::Mark::Kind::symbol;
        // Compared both ways: a caption that is not orange fails, and so does an ordinary title
        // that is.
        if (mark.kind == PaintRecorder::Mark::Kind::text) {
            QCOMPARE(mark.color == orange, marked);
        }
    }
}

// With nothing to list, the tile tells readable and empty from no access and from a calendar
// service that does not answer, where asking for access would not help.
void ReminderPreviewTest::saysWhyNothingIsListed_data()
{
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("line");

    QTest::newRow("readable") << true << true << u"All caught up"_s;
    QTest::newRow("no access") << false << true << u"Enable access"_s;
    // Access is missing here too, yet the unreachable service decides the line.
    QTest::newRow("service unreachable") << false << false << u"Couldn't be reached"_s;
}

void ReminderPreviewTest::saysWhyNothingIsListed()
{
    QFETCH(bool, authorized);
    QFETCH(bool, reachable);
    QFETCH(QString, line);
    // The inner parentheses keep the commas of the braced list from being read as further macro
    // arguments.
    QCOMPARE(render(u"remindersToday"_s, {}, authorized, now, reachable).texts,
             (QStringList { u"DUE TODAY"_s, line }));
}

void ReminderPreviewTest::outsideTitlesStayOneLine_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("100,000 characters") << QString(100'000, u'w');
    // Five characters repeated 40 times: 200 line breaks and not one visible letter.
    QTest::newRow("line breaks") << QString(u"\n\r\n\u2028\n"_s).repeated(40);
    // Tab, line feed, carriage return and paragraph separator, each between two words.
    QTest::newRow("lines and tabs") << u"Buy\tmilk\nand\rbread\u2029today"_s;
}

void ReminderPreviewTest::outsideTitlesStayOneLine()
{
    QFETCH(QString, title);
    // Due at 9:00 and therefore overdue, so that the caption, the mark and the list name all
    // surround the title under test.
    const auto drawn
        = [](const QString &text) { return render(u"remindersNext"_s, { dueToday(text, QTime(9, 0)) }); };
    const Drawn plain = drawn(u"Short"_s);
    const Drawn outside = drawn(title);

    // The lines around the title stand where they stand beside a short title.
    const auto topOf = [](const Drawn &picture, const QString &text) {
        for (const PaintRecorder::Mark &mark : picture.marks) {
            if (mark.text == text) {
                return mark.rect.top();
            }
        }
        // No real top is negative inside the tile, so -1 can stand for a text that was not drawn.
        return -1.0;
    };
    // Presence is checked before position: a text missing from both pictures would otherwise
    // compare -1 with -1 and pass.
    for (const QString &text : { u"NEXT REMINDER"_s, u"Overdue"_s, u"Home"_s }) {
        QVERIFY2(topOf(outside, text) >= 0, qPrintable(text));
        QCOMPARE(topOf(outside, text), topOf(plain, text));
    }
    // No mark may be taller than one line of the smallest text used here, with one point of slack.
    // A title that wrapped would exceed it.
    const double line = TextStyle { Theme::TextSize::micro }.lineHeight();
    for (const PaintRecorder::Mark &mark : outside.marks) {
        QVERIFY(mark.rect.height() <= line + 1);
        QVERIFY(mark.rect.right() <= tileSize.width());
        // Looks at the text as it was handed to the painter, where a break could remain even if
        // the frame is one line high.
        for (const QChar c : mark.text) {
            QVERIFY(c != u'\n' && c != u'\r' && c != u'\t' && c != QChar(0x2028) && c != QChar(0x2029));
        }
    }
}

void ReminderPreviewTest::marksOverdueAtTheNextMinute()
{
    // One view is kept for all three paintings and its list is never chosen again, so the mark can
    // only come from advance().
    const DockWidget widget { QUuid::createUuid(), u"remindersAgenda"_s, {}, {} };
    ReminderPreview view(widget, { dueToday(u"Stand up"_s, QTime(14, 31)) }, now, true, true);
    const auto texts = [&view] {
        PaintRecorder recorder(tileSize.toSize());
        QPainter painter(&recorder);
        view.paint(painter, QRectF(QPointF(), tileSize), ColorScheme::dark);
        painter.end();
        return recorder.texts();
    };
    QCOMPARE(texts(), (QStringList { u"REMINDERS"_s, u"Stand up"_s }));
    // At 14:31, the due minute itself, advance() must report a change although the texts stay the
    // same. The mark comes with 14:32.
    QVERIFY(view.advance(now.addSecs(60)));
    QCOMPARE(texts(), (QStringList { u"REMINDERS"_s, u"Stand up"_s }));
    QVERIFY(view.advance(now.addSecs(120)));
    QCOMPARE(texts(), (QStringList { u"REMINDERS"_s, u"Stand up"_s, u"Overdue"_s }));
}

void ReminderPreviewTest::keepsItsGaps()
{
    // Where the first text that starts with these letters was drawn.
    const auto extent = [](const QList<PaintRecorder::Mark> &marks, const QString &start) {
        // Searches by the first letters because a shortened title no longer equals the one passed
        // in.
        for (const PaintRecorder::Mark &mark : marks) {
            if (mark.kind == PaintRecorder::Mark::Kind::text && mark.text.startsWith(start)) {
                return mark.rect;
            }
        }
        // A default rectangle is not valid, which is how the callers notice that nothing was
        // found.
        return QRectF();
    };

    // A title cut short keeps the row's gap on both sides of its flexible space before "Overdue".
    const Drawn overdue = render(u"remindersAgenda"_s, { dueToday(QString(400, u'i'), QTime(9, 0)) });
    // 400 letters cannot fit, so the title is cut and takes all the width it may; only then does
    // the gap to the mark show its minimum.
    const QRectF title = extent(overdue.marks, u"iii"_s);
    const QRectF mark = extent(overdue.marks, u"Overdue"_s);
    QVERIFY(title.isValid() && mark.isValid());
    QVERIFY2(mark.left() - title.right() >= 8, qPrintable(QString::number(mark.left() - title.right())));

    // In a narrow tile the caption gives way before it comes nearer the count than the default
    // spacing on both sides of a flexible space of at least 2: 8 + 2 + 8.
    const DockWidget widget { QUuid::createUuid(), u"remindersToday"_s, {}, {} };
    // 17:00 is still ahead at 14:30, so no mark is drawn, and five entries make the count "5".
    const QList<CalendarReminder> five { dueToday(u"A"_s, QTime(17, 0)), dueToday(u"B"_s, QTime(17, 0)),
                                         dueToday(u"C"_s, QTime(17, 0)), dueToday(u"D"_s, QTime(17, 0)),
                                         dueToday(u"E"_s, QTime(17, 0)) };
    const ReminderPreview view(widget, five, now, true, true);
    // Every width from one where little of the caption is left to one where it all fits.
    for (int width = 52; width <= 160; ++width) {
        const QSizeF narrow(width, tileSize.height());
        PaintRecorder recorder(narrow.toSize());
        QPainter painter(&recorder);
        view.paint(painter, QRectF(QPointF(), narrow), ColorScheme::light);
        painter.end();
        // What is left of the caption, down to its ellipsis.
        QRectF caption;
        // The caption is recorded ahead of the rows, so it is the first text other than the count.
        // Its own letters are no guide, as they change with the width.
        for (const PaintRecorder::Mark &mark : recorder.marks()) {
            if (mark.kind == PaintRecorder::Mark::Kind::text && mark.text != u"5"_s) {
                caption = mark.rect;
                break;
            }
        }
        const QRectF count = extent(recorder.marks(), u"5"_s);
        QVERIFY(count.isValid());
        if (!caption.isValid()) {
            continue;
        }
        QVERIFY2(count.left() - caption.right() >= 18,
                 qPrintable(QStringLiteral("%1 wide: %2").arg(width).arg(count.left() - caption.right())));
    }
}

void ReminderPreviewTest::ringIsStrokedOnItsFrame()
{
    // The ring's circle fills its 7-point frame and the 1-point stroke is centred on it: 8 points
    // across, 16 pixels at 2x.
    const DockWidget widget { QUuid::createUuid(), u"remindersAgenda"_s, {}, {} };
    const ReminderPreview view(widget, { dueToday(u"Gym"_s, QTime(17, 0)) }, now, true, true);
    // Room to the left of the tile: the stroke reaches half a point outside the frame, and at
    // offset 0 that part would fall off the image and go unmeasured.
    const QPointF offset(10, 0);
    QImage picture(((tileSize + QSizeF(offset.x(), 0)) * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The painter works in points from here on, while pixel() below counts device pixels, two to a
    // point.
    picture.setDevicePixelRatio(2);
    // A new image holds undefined pixels; starting from transparent lets alpha alone tell where
    // something was drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    view.paint(painter, QRectF(offset, tileSize), ColorScheme::light);
    painter.end();

    // The lowest mark left of the title is the ring.
    const int stripEnd = int((offset.x() + 10) * 2);
    // The strip is 40 pixels wide: 10 points of offset and the first 10 of the tile. Alpha below
    // 128 counts as empty, so faint antialiased edges do not widen the ring.
    const auto rowInk = [&](int y) {
        for (int x = 0; x < stripEnd; ++x) {
            if (qAlpha(picture.pixel(x, y)) >= 128) {
                return true;
            }
        }
        return false;
    };
    // Climbs to the lowest inked row, then on through the unbroken rows above it. The first empty
    // row ends the ring and keeps the caption out of the measurement.
    int bottom = picture.height() - 1;
    while (bottom >= 0 && !rowInk(bottom)) {
        --bottom;
    }
    int top = bottom;
    while (top > 0 && rowInk(top - 1)) {
        --top;
    }
    // If nothing was drawn, bottom has run down to -1.
    QVERIFY(bottom > 0);
    // Both limits start at the wrong end, so the first inked pixel sets them both.
    int left = stripEnd;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < stripEnd; ++x) {
            if (qAlpha(picture.pixel(x, y)) >= 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QCOMPARE(right - left + 1, 16);
    // The frame starts at 10 points, pixel 20, and half the stroke is one pixel, so ink runs from
    // 19 to 34: 16 pixels.
    QCOMPARE(left, int(offset.x() * 2) - 1);
}

void ReminderPreviewTest::todaysListIsChosenAgainOnTheNextDay()
{
    QTemporaryDir lists;
    QFile file(lists.filePath(u"errands.ics"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Errands\r\n"
               "BEGIN:VTODO\r\nUID:rent\r\nSUMMARY:Pay rent\r\nDUE:20261210T090000\r\nEND:VTODO\r\n"
               "BEGIN:VTODO\r\nUID:bins\r\nSUMMARY:Bins out\r\nDUE:20261211T080000\r\nEND:VTODO\r\n"
               "END:VCALENDAR\r\n");
    // Closing writes out what is still buffered, before the backend reads the folder.
    file.close();
    // Declared ahead of the test store, which is given only its address, so it is destroyed after
    // it.
    IcsCalendarBackend backend(lists.path());
    TestStore test;
    test.environment.calendar = &backend;
    AppStore &store = test.create();
    const QDateTime lastMinute(now.date(), QTime(23, 59), Qt::LocalTime);
    store.setFrozenDate(lastMinute);
    // wait() reacts only to signals that arrive while it runs, so this relies on the store
    // answering from the event loop and not inside loadReminders().
    QSignalSpy fetched(&store, &AppStore::remindersChanged);
    store.loadReminders();
    QVERIFY(fetched.wait());

    WidgetTileContent content(DockWidget { QUuid::createUuid(), u"remindersToday"_s, {}, {} }, store,
                              lastMinute);
    // Asks for the view at each painting, so it draws the current one even after a new choice.
    const auto texts = [&content] {
        PaintRecorder recorder(tileSize.toSize());
        QPainter painter(&recorder);
        content.view().paint(painter, QRectF(QPointF(), tileSize), ColorScheme::light);
        painter.end();
        return recorder.texts();
    };
    QCOMPARE(texts(), (QStringList { u"DUE TODAY"_s, u"Pay rent"_s, u"Overdue"_s }));
    // A baseline: the checks below count choices made from here on, however many the setup took.
    const int evaluations = content.evaluations();

    // The tile clock's next minute is the next day: tomorrow's reminder is today's now.
    const QDateTime midnight = lastMinute.addSecs(60);
    // The store's date and the content's instant are separate clocks here, and both have to be
    // moved to midnight.
    store.setFrozenDate(midnight);
    content.advance(midnight);
    // "Pay rent" is carried over from the day before and "Bins out", due at 8:00, joins it
    // unmarked, which brings in the count.
    QCOMPARE(texts(), (QStringList { u"DUE TODAY"_s, u"2"_s, u"Pay rent"_s, u"Overdue"_s, u"Bins out"_s }));
    QCOMPARE(content.evaluations(), evaluations + 1);

    // Within the day the view only moves on.
    content.advance(midnight.addSecs(60));
    // Five texts as before and no further choice: a minute later on the same day the list is kept.
    QCOMPARE(texts().size(), 5);
    QCOMPARE(content.evaluations(), evaluations + 1);
}

QTEST_MAIN(ReminderPreviewTest)
#include "ReminderPreviewTest.moc"
