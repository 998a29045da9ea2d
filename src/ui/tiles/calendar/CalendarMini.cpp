/*
 * Draws the inside of a calendar tile in one of four layouts and gives the same content as plain
 * texts. face() picks the layout for both texts() and paint(), and paint() takes most of its
 * strings from texts() by position, so the order of entries there and the indexes here must change
 * together. Each layout is built as a tree of FacePieces, measured against the frame's width, then
 * handed to the painter in one go by drawCentred(). Nothing is cached: every call works the days
 * and texts out again from the values given to the constructor.
 */
#include "ui/tiles/calendar/CalendarMini.h"

#include "model/common/CountText.h"
#include "model/common/UserLocale.h"
#include "model/time/CalendarStrip.h"
#include "model/time/DateFormatterCache.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/theme/ThemeColor.h"
#include "ui/tiles/clock/FaceLayout.h"
#include "ui/tiles/clock/FaceText.h"

#include <QLocale>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

using Size = Theme::TextSize;
using Weight = Theme::TextWeight;
using Face = Theme::TextFace;

// The agenda shows the first three events in the order they were handed over; nothing here sorts
// them.
constexpr qsizetype agendaRows = 3;

TextStyle style(Size size, Weight weight, Face face = Face::standard)
{
    return { size, weight, face };
}

QString shortTime(const QDateTime &instant)
{
    return FaceText::format(instant, DateFormatterCache::shared().shortTimePattern());
}

// An all-day event has a start date but no meaningful time of day, so words take the time's place.
QString startText(const CalendarEvent &event)
{
    return event.isAllDay ? u"All day"_s : shortTime(event.startDate);
}

// Formats the weekday and day itself, with the same patterns as the first two entries of texts()
// for the faces that have a badge. A change to either pattern has to be made in both places, or
// the texts no longer match the picture.
FacePiece dateBadge(const QDateTime &date, const QColor &red, const QColor &primary)
{
    return FaceLayout::column(
        { FaceLayout::text(FaceText::format(date, u"EEE"_s).toUpper(), style(Size::micro, Weight::bold), red),
          FaceLayout::text(FaceText::format(date, u"d"_s),
                           style(Size::display, Weight::medium, Face::numeric), primary) },
        0);
}

} // namespace

CalendarMini::CalendarMini(QString kind, QDateTime date, QList<CalendarEvent> events, qsizetype tasks)
    : m_kind(std::move(kind))
    , m_date(std::move(date))
    , m_events(std::move(events))
    , m_tasks(tasks)
{
}

// The result is never meetingCentre, so the labels for it in the switches below only complete
// them.
CalendarFace CalendarMini::face() const
{
    const CalendarFace face = CalendarFaces::face(m_kind);
    // The meeting centre is the tile's; handed here, the kind draws as the next event.
    return face == CalendarFace::meetingCentre ? CalendarFace::nextEvent : face;
}

// The week's first day follows the user's locale for times, and the day boundaries follow the
// system's current zone, as in the other date comparisons here.
QList<QDateTime> CalendarMini::stripDays() const
{
    return CalendarStrip::days(m_kind, m_date, QTimeZone::systemTimeZone(),
                               UserLocale::of(UserLocale::Category::time).firstDayOfWeek());
}

// One flag for each strip day, in the same order, so that paint() can use one index for both
// lists.
QList<bool> CalendarMini::markedDays() const
{
    QList<bool> result;
    for (const QDateTime &day : stripDays()) {
        result.append(CalendarFaces::anyStartsOn(m_events, day, QTimeZone::systemTimeZone()));
    }
    return result;
}

QStringList CalendarMini::texts() const
{
    switch (face()) {
    case CalendarFace::week: {
        // Two entries a day: cell i has its weekday letter at 2 * i and its number at 2 * i + 1,
        // so the third cell reads entries 4 and 5.
        QStringList result;
        for (const QDateTime &day : stripDays()) {
            result.append(FaceText::format(day, u"EEEEE"_s));
            result.append(FaceText::format(day, u"d"_s));
        }
        return result;
    }
    case CalendarFace::agenda: {
        // A single entry instead of a pair; paint() checks for the empty list too and reads just
        // this one.
        if (m_events.isEmpty()) {
            return { u"No upcoming events"_s };
        }
        QStringList result;
        // With five events this gives three pairs, six entries; with fewer than three, mid()
        // returns what there is. An untitled event still gets a title entry, which keeps the pairs
        // in step.
        for (const CalendarEvent &event : m_events.mid(0, agendaRows)) {
            result.append(event.title.isEmpty() ? u"Event"_s : event.title);
            result.append(startText(event));
        }
        return result;
    }
    case CalendarFace::todayOverview: {
        const qsizetype count = CalendarFaces::startingOn(m_events, m_date, QTimeZone::systemTimeZone());
        return { FaceText::format(m_date, u"EEE"_s).toUpper(), FaceText::format(m_date, u"d"_s), u"TODAY"_s,
                 CountText::of(count, u"event"_s, u"events"_s),
                 CountText::of(m_tasks, u"task"_s, u"tasks"_s) + u" remaining"_s };
    }
    case CalendarFace::nextEvent:
    case CalendarFace::meetingCentre: {
        // Title and subtitle fall back separately: an untitled event shows the general title with
        // its own start, while an empty list shows the general title with the month and year.
        const CalendarEvent *first = m_events.isEmpty() ? nullptr : &m_events.first();
        const QString title = first && !first->title.isEmpty() ? first->title : u"Your day, at a glance"_s;
        const QString subtitle = first ? startText(*first) : FaceText::format(m_date, u"MMMM y"_s);
        return { FaceText::format(m_date, u"EEE"_s).toUpper(), FaceText::format(m_date, u"d"_s), title,
                 subtitle };
    }
    }
    return {};
}

void CalendarMini::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor primary = ThemeColor::primary().resolve(scheme);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    // The badge's weekday is text: the dark scheme's red for text reads on the dark tile.
    const QColor red = ThemeColor::redText().resolve(scheme);
    const QColor orange = ThemeColor::hue(ThemeColor::Hue::orange).resolve(scheme);
    const double width = frame.width();
    // Taken once for the whole drawing; the indexes below rely on the order in texts() for the
    // same face.
    const QStringList shown = texts();

    switch (face()) {
    case CalendarFace::week: {
        const QList<QDateTime> days = stripDays();
        const QList<bool> marked = markedDays();
        constexpr double spacing = 6;
        // Seven days in a width of 176 leave 176 - 6 * 6 = 140, so 20 a cell. The inner bound
        // prevents a division by zero for an empty strip, the outer one a negative width in a very
        // narrow frame.
        const double cellWidth
            = std::max(0.0, (width - spacing * (days.size() - 1)) / std::max<qsizetype>(1, days.size()));
        const QColor electric = ThemeColor::electric().resolve(scheme);
        QList<FacePiece> cells;
        for (qsizetype i = 0; i < days.size(); ++i) {
            // Today is the date the face was made with, not the clock's. Its ink is white because
            // it stands on the electric highlight.
            const bool today = CalendarFaces::sameDay(days.at(i), m_date, QTimeZone::systemTimeZone());
            const QColor ink = today ? QColor(Qt::white) : muted;
            // The dot's box is laid out on every day and filled only on marked ones, so that all
            // cells have the same rows and the numbers stay level.
            const bool dot = marked.at(i);
            const FacePiece content = FaceLayout::column(
                { FaceLayout::text(shown.at(2 * i), style(Size::micro, Weight::regular), ink, cellWidth),
                  FaceLayout::text(shown.at(2 * i + 1), style(Size::caption, Weight::semibold, Face::numeric),
                                   ink, cellWidth),
                  FaceLayout::box(QSizeF(3, 3),
                                  [dot, orange](QPainter &p, const QRectF &rect) {
                                      if (dot) {
                                          // Saving and restoring keeps this pen and brush from
                                          // reaching the pieces drawn next.
                                          p.save();
                                          p.setPen(Qt::NoPen);
                                          p.setBrush(orange);
                                          p.drawEllipse(rect);
                                          p.restore();
                                      }
                                  }) },
                5);
            // The cell takes its share of the width, its content centred, the highlight all of it.
            const double extra = std::max(0.0, cellWidth - content.size.width()) / 2;
            // A cell 20 wide with content 12 wide gets 4 on each side. The callbacks capture by
            // value because they run from drawCentred(), after this iteration's variables are
            // gone.
            cells.append(
                FaceLayout::padded(content, extra, 5, [today, electric](QPainter &p, const QRectF &rect) {
                    if (today) {
                        p.save();
                        p.setPen(Qt::NoPen);
                        p.setBrush(electric);
                        p.drawPath(ContinuousCorners::roundedRect(rect, 5));
                        p.restore();
                    }
                }));
        }
        FaceLayout::drawCentred(painter, frame, FaceLayout::row(cells, spacing));
        return;
    }
    case CalendarFace::agenda: {
        const TextStyle rowStyle = style(Size::micro, Weight::medium);
        // The pair loop below would make no row from the single text, so it is drawn here.
        if (m_events.isEmpty()) {
            FaceLayout::drawCentred(
                painter, frame,
                FaceLayout::text(shown.first(), style(Size::caption, Weight::regular), muted, width));
            return;
        }
        QList<FacePiece> rows;
        // Steps over title and start pairs; testing i + 1 keeps the read of the start inside the
        // list.
        for (qsizetype i = 0; i + 1 < shown.size(); i += 2) {
            const FacePiece dot = FaceLayout::box(QSizeF(4, 4), [orange](QPainter &p, const QRectF &rect) {
                p.save();
                p.setPen(Qt::NoPen);
                p.setBrush(orange);
                p.drawEllipse(rect);
                p.restore();
            });
            const FacePiece time = FaceLayout::text(shown.at(i + 1), rowStyle, muted);
            // The start is measured first and the title gets what is left. The 15 is the three
            // gaps of 5 between the row's four pieces: a width of 160, a dot of 4 and a time of 41
            // leave 100.
            const double room = std::max(0.0, width - dot.size.width() - time.size.width() - 15);
            rows.append(FaceLayout::row(
                { dot, FaceLayout::text(shown.at(i), rowStyle, primary, room), FaceLayout::spacer(), time },
                5, width));
        }
        FaceLayout::drawCentred(painter, frame, FaceLayout::column(rows, 4, Qt::AlignLeft));
        return;
    }
    case CalendarFace::todayOverview: {
        const QColor cyan = ThemeColor::hueText(ThemeColor::Hue::cyan).resolve(scheme);
        const FacePiece badge = dateBadge(m_date, red, primary);
        // One gap of 10 lies between badge and lines: a width of 160 and a badge of 30 leave 120.
        const double room = std::max(0.0, width - badge.size.width() - 10);
        // Entries 0 and 1 are the weekday and day, which the badge has drawn already, so the lines
        // start at 2.
        const FacePiece lines = FaceLayout::column(
            { FaceLayout::text(shown.at(2), style(Size::micro, Weight::bold), cyan, room),
              FaceLayout::text(shown.at(3), style(Size::caption, Weight::semibold), primary, room),
              FaceLayout::text(shown.at(4), style(Size::micro, Weight::regular), muted, room) },
            4, Qt::AlignLeft);
        FaceLayout::drawCentred(painter, frame, FaceLayout::row({ badge, lines }, 10));
        return;
    }
    case CalendarFace::nextEvent:
    case CalendarFace::meetingCentre: {
        const FacePiece badge = dateBadge(m_date, red, primary);
        // The spacer is a third piece in the row, so there are two gaps of 10 to take off: a width
        // of 160 and a badge of 30 leave 110.
        const double room = std::max(0.0, width - badge.size.width() - 20);
        const FacePiece lines = FaceLayout::column(
            { FaceLayout::wrapped(shown.at(2), style(Size::caption, Weight::semibold), primary, room, 2),
              FaceLayout::text(shown.at(3), style(Size::micro, Weight::regular), muted, room) },
            4, Qt::AlignLeft);
        FaceLayout::drawCentred(painter, frame,
                                FaceLayout::row({ badge, lines, FaceLayout::spacer() }, 10, width));
        return;
    }
    }
}
