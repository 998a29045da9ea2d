/*
 * Paints a caption with a count over the first few reminders, or a single line when there are
 * none. The constructor fixes the rows and their texts once, while paint() works out the overdue
 * marks afresh from the held instant. advance() moves that instant within one day and refuses a
 * new day, which tells the caller that this tile no longer fits.
 */
#include "ui/routines/ReminderPreview.h"

#include "model/faces/ReminderFace.h"
#include "ui/theme/SymbolCatalog.h"
#include "ui/theme/TextStyle.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QTimeZone>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double columnGap = 4;
constexpr double rowGap = 4;
constexpr double ringSide = 7;
constexpr double ringWidth = 1;
// The caption's words, its flexible space and the count stand the default spacing apart, so the
// space between words and count is never less than 8 + 2 + 8.
constexpr double captionSpacing = Theme::defaultSpacing;
constexpr double captionGap = captionSpacing + 2 + captionSpacing;
// A row's gap on both sides of its flexible space: a title never comes nearer "Overdue" than this.
constexpr double overdueGap = 2 * rowGap;
// The room between the caption's symbol and its text.
constexpr double labelGap = 3;

const TextStyle captionStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::standard };
const TextStyle countStyle { Theme::TextSize::micro, Theme::TextWeight::bold, Theme::TextFace::numeric };
const TextStyle emptyStyle { Theme::TextSize::caption, Theme::TextWeight::semibold,
                             Theme::TextFace::standard };
const TextStyle titleStyle { Theme::TextSize::micro, Theme::TextWeight::medium, Theme::TextFace::standard };
const TextStyle overdueStyle { Theme::TextSize::micro, Theme::TextWeight::semibold,
                               Theme::TextFace::standard };
const TextStyle listStyle { Theme::TextSize::micro, Theme::TextWeight::regular, Theme::TextFace::standard };

const QString overdueText = u"Overdue"_s;

} // namespace

ReminderPreview::ReminderPreview(const DockWidget &widget, QList<CalendarReminder> reminders, QDateTime date,
                                 bool authorized, bool reachable, QObject *parent)
    : TileView(parent)
    , m_kind(widget.kind)
    , m_reminders(std::move(reminders))
    , m_date(std::move(date))
    , m_authorized(authorized)
    , m_reachable(reachable)
{
    // Reads the members, not the parameters, because the reminder list has been moved from by now.
    // The row count must not exceed the list's size, as at() needs a valid index.
    const qsizetype shown = ReminderFace::rows(m_kind, m_reminders.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const CalendarReminder &reminder = m_reminders.at(i);
        m_rows.append(Row { ReminderFace::title(reminder.title), ReminderFace::listTitle(reminder.listTitle),
                            reminder.dueDate, reminder.dueTime });
    }
}

// Moves the tile's instant on and returns true, or returns false and leaves it untouched. Both
// instants are compared as dates in the system's zone: 10:00 to 10:01 is accepted, 23:59 to 00:00
// is not, and neither is an invalid instant on either side.
bool ReminderPreview::advance(const QDateTime &date)
{
    // Which reminders are today's was chosen for the day the tile was made: a new day has the
    // tile made afresh, so "Due Today" chooses again.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!m_date.isValid() || !date.isValid()
        || date.toTimeZone(zone).date() != m_date.toTimeZone(zone).date()) {
        return false;
    }
    m_date = date;
    return true;
}

void ReminderPreview::paint(QPainter &painter, const QRectF &frame, ColorScheme scheme) const
{
    const QColor ink = ThemeColor::primary().resolve(scheme);
    // The rings are shapes; the caption, its symbol and the overdue mark are text.
    const QColor orange = ThemeColor::hue(ThemeColor::Hue::orange).resolve(scheme);
    const QColor orangeText = ThemeColor::hueText(ThemeColor::Hue::orange).resolve(scheme);
    const QColor muted = ThemeColor::muted().resolve(scheme);
    const bool namesList = ReminderFace::namesList(m_kind);

    // The total height is summed first so that the block can be centred, and must follow the same
    // steps as the drawing below. With a caption of 12 and two rows of 12, it is 12 + 2 * (4 + 12)
    // = 44, so the block starts 22 above the centre.
    const double captionHeight = std::max(captionStyle.lineHeight(), countStyle.lineHeight());
    const double lineHeight = titleStyle.lineHeight();
    double height = captionHeight;
    if (m_rows.isEmpty()) {
        height += columnGap + emptyStyle.lineHeight();
    } else {
        height += double(m_rows.size()) * (columnGap + lineHeight);
        // Counted once, whereas the loop below draws a list line under each row; the two agree as
        // long as a kind that names its list shows one row.
        if (namesList) {
            height += columnGap + listStyle.lineHeight();
        }
    }
    double top = frame.center().y() - height / 2;

    // Caption: the symbol and the kind's words on the left, the count on the right.
    const std::optional<QString> count = ReminderFace::count(m_reminders.size());
    // The count is measured before the caption because it takes its room first, though never more
    // than the whole frame.
    const double countWidth = count ? std::min(countStyle.width(*count) + 1, frame.width()) : 0;
    const double symbolSide = SymbolCatalog::side(Theme::pointSize(captionStyle.size));
    SymbolCatalog::shared().draw(
        painter, QRectF(frame.left(), top + (captionHeight - symbolSide) / 2, symbolSide, symbolSide),
        u"checklist"_s, orangeText);
    const double captionLeft = frame.left() + symbolSide + labelGap;
    // The caption gets what the count leaves: with a right edge of 120, a count 9 wide and the gap
    // of 18, it ends at 93. Without a count it runs to the edge.
    const double captionRight = frame.right() - (count ? countWidth + captionGap : 0);
    captionStyle.drawLine(painter,
                          QRectF(captionLeft, top, std::max(0.0, captionRight - captionLeft), captionHeight),
                          ReminderFace::caption(m_kind), orangeText, Qt::AlignLeft);
    if (count) {
        countStyle.drawLine(painter, QRectF(frame.right() - countWidth, top, countWidth, captionHeight),
                            *count, ink, Qt::AlignRight);
    }
    top += captionHeight + columnGap;

    if (m_rows.isEmpty()) {
        emptyStyle.drawLine(painter, QRectF(frame.left(), top, frame.width(), emptyStyle.lineHeight()),
                            ReminderFace::emptyLine(m_authorized, m_reachable), ink, Qt::AlignLeft);
        return;
    }

    // Overdue is judged at each paint against the instant that advance() last stored, so a mark
    // can appear without the tile being made again.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const double overdueWidth = overdueStyle.width(overdueText) + 1;
    for (const Row &row : m_rows) {
        // Saving and restoring keeps the ring's pen and brush from leaking into the painting that
        // follows.
        painter.save();
        painter.setPen(QPen(orange, ringWidth));
        painter.setBrush(Qt::NoBrush);
        // The stroke is centred on the circle that fills the ring's frame.
        painter.drawEllipse(QRectF(frame.left(), top + (lineHeight - ringSide) / 2, ringSide, ringSide));
        painter.restore();

        const double titleLeft = frame.left() + ringSide + rowGap;
        const bool overdue = ReminderFace::isOverdue(row.dueDate, row.dueTime, m_date, zone);
        // The mark has priority over the title. In a frame from 0 to 100 the title starts at 7 + 4
        // = 11; with a mark 40 wide it ends at 100 - 40 - 8 = 52. In a frame only 30 wide the mark
        // is cut to 19 and the title gets no width at all.
        const double markWidth
            = overdue ? std::min(overdueWidth, std::max(0.0, frame.right() - titleLeft)) : 0;
        const double titleRight = frame.right() - (overdue ? markWidth + overdueGap : 0);
        titleStyle.drawLine(painter,
                            QRectF(titleLeft, top, std::max(0.0, titleRight - titleLeft), lineHeight),
                            row.title, ink, Qt::AlignLeft);
        if (overdue) {
            overdueStyle.drawLine(painter, QRectF(frame.right() - markWidth, top, markWidth, lineHeight),
                                  overdueText, orangeText, Qt::AlignRight);
        }
        // Each line drawn moves the top by its own height and one gap, matching the sum made for
        // the height.
        top += lineHeight + columnGap;
        if (namesList) {
            listStyle.drawLine(painter, QRectF(frame.left(), top, frame.width(), listStyle.lineHeight()),
                               row.list, muted, Qt::AlignLeft);
            top += listStyle.lineHeight() + columnGap;
        }
    }
}
