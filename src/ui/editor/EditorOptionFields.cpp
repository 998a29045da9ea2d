/*
 * Chooses and lays out the option rows of one widget in the editor. build looks the kind up in the
 * catalog, section turns its family into a section, and the switch adds that section's rows to the
 * column, with further tests on the kind where widgets of one family have different options. Edits
 * go into the draft, so nothing is handed back. Integration widgets are passed on to
 * EditorConnectionFields, the one place where the file picker is used.
 */
#include "ui/editor/EditorOptionFields.h"

#include "model/catalog/Catalog.h"
#include "model/catalog/WidgetFamily.h"
#include "model/configuration/WidgetOption.h"
#include "platform/painting/ContinuousCorners.h"
#include "ui/editor/EditorConnectionFields.h"
#include "ui/editor/EditorDraft.h"
#include "ui/editor/EditorRows.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int optionNoteHeight = 190;
constexpr double optionNoteRadius = 8;

// The note's text on the tile colour in a rounded rectangle.
class OptionNoteFrame : public QWidget
{
public:
    explicit OptionNoteFrame(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    // Only the rounded shape is filled, so the corners outside it show what lies behind. The
    // colour is resolved on each paint, which lets it follow a change of scheme.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = ContinuousCorners::roundedRect(QRectF(rect()), optionNoteRadius);
        painter.fillPath(shape, ThemeColor::tile().resolve(SectionKit::scheme(*this)));
    }
};

// The interval row is there whether or not the switch is on. The rows sit in a widget of their
// own, so their spacing of 8 holds whatever the column's is.
void addOptionReminders(EditorDraft &draft, QVBoxLayout *column, QWidget *parent)
{
    auto *rows = new QWidget(parent);
    auto *layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(EditorRows::toggle(draft, u"Remind me regularly"_s, WidgetOption::remind, false, rows));
    layout->addWidget(
        EditorRows::field(draft, u"Reminder interval (minutes)"_s, WidgetOption::interval, u"60"_s, rows));
    layout->addWidget(
        EditorRows::helpLine(u"Notifications must also be enabled in Privacy settings."_s, rows));
    column->addWidget(rows);
}

QWidget *optionTimeZonePicker(EditorDraft &draft, QWidget *parent)
{
    QList<EditorRows::Choice> zones;
    QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
    // The zone tables list no "Etc/" zones, yet this computer may keep its clock in one: it is
    // offered too, so that it shows as chosen.
    const QByteArray system = QTimeZone::systemTimeZoneId();
    // The search and the insertion rely on ids being sorted. place is the system zone's entry or
    // the spot where it belongs, so one comparison rules out a duplicate: with only Asia/Tokyo and
    // Europe/London listed, Etc/UTC is missing and goes between them. An empty system ID is not
    // added.
    const auto place = std::lower_bound(ids.begin(), ids.end(), system);
    if (!system.isEmpty() && (place == ids.end() || *place != system)) {
        ids.insert(place, system);
    }
    zones.reserve(ids.size());
    for (const QByteArray &id : ids) {
        const QString zone = QString::fromUtf8(id);
        // A copy is changed for display only: America/New_York is shown as "America/New York" and
        // stored with its underscore.
        zones.append({ QString(zone).replace(u'_', u' '), zone });
    }
    return EditorRows::picker(draft, u"Time zone"_s, WidgetOption::timezone, QString::fromUtf8(system), zones,
                              false, parent);
}

QWidget *optionNote(EditorDraft &draft, QWidget *parent)
{
    auto *frame = new OptionNoteFrame(parent);
    frame->setFixedHeight(optionNoteHeight);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *edit = new QPlainTextEdit(draft.text(WidgetOption::text), frame);
    edit->setObjectName(WidgetOption::text);
    edit->setAccessibleName(u"Note"_s);
    edit->setFrameShape(QFrame::NoFrame);
    // The viewport can paint a background of its own; without this and the transparent style
    // below, it would cover the rounded shape drawn by the frame.
    edit->viewport()->setAutoFillBackground(false);
    edit->setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    layout->addWidget(edit);
    // Connected after the editor was given its text, so filling it does not write to the draft.
    // setText emits nothing, which matters here: choose would have the form laid out again at each
    // keystroke, replacing the editor being typed in.
    QObject::connect(edit, &QPlainTextEdit::textChanged, &draft,
                     [&draft, edit] { draft.setText(WidgetOption::text, edit->toPlainText()); });
    return frame;
}

} // namespace

namespace EditorOptionFields {

// Families that take the same rows share a section: launcher, files and apps all give path.
Section section(const QString &family)
{
    if (family == WidgetFamily::clock) {
        return Section::clock;
    }
    if (family == WidgetFamily::timer) {
        return Section::timer;
    }
    if (family == WidgetFamily::weather) {
        return Section::weather;
    }
    if (family == WidgetFamily::water) {
        return Section::water;
    }
    if (family == WidgetFamily::habit) {
        return Section::habit;
    }
    if (family == WidgetFamily::notes) {
        return Section::notes;
    }
    if (family == WidgetFamily::launcher || family == WidgetFamily::files || family == WidgetFamily::apps) {
        return Section::path;
    }
    if (family == WidgetFamily::integration) {
        return Section::integration;
    }
    // Also the answer for a family not named above, which then gets an explanatory line instead of
    // option rows.
    return Section::liveData;
}

void build(EditorDraft &draft, FilePicker *files, QVBoxLayout *column, QWidget *parent)
{
    const QString kind = draft.widget().kind;
    switch (section(Catalog::find(kind).family)) {
    case Section::clock:
        // Added ahead of the rows that all clocks share, the time zone and its label.
        if (kind == "todayClock"_L1) {
            column->addWidget(
                EditorRows::field(draft, u"Weather city"_s, WidgetOption::city, u"Chicago"_s, parent));
        }
        column->addWidget(optionTimeZonePicker(draft, parent));
        column->addWidget(
            EditorRows::field(draft, u"City label"_s, WidgetOption::zoneLabel, u"Local"_s, parent));
        if (kind == "worldClockList"_L1) {
            column->addWidget(EditorRows::field(draft, u"Time zones \u00b7 comma separated"_s,
                                                WidgetOption::zones,
                                                u"America/New_York,Europe/London,Asia/Tokyo"_s, parent));
        }
        return;
    case Section::timer:
        // A stopwatch gets no rows at all, since the tests after this one name other kinds.
        if (kind != "stopwatch"_L1) {
            column->addWidget(
                EditorRows::field(draft, u"Duration in minutes"_s, WidgetOption::minutes, u"25"_s, parent));
            column->addWidget(EditorRows::helpLine(u"Changing the duration resets this timer."_s, parent));
        }
        if (kind == "pomodoro"_L1) {
            column->addWidget(EditorRows::field(draft, u"Short break (minutes)"_s, WidgetOption::shortBreak,
                                                u"5"_s, parent));
            column->addWidget(EditorRows::field(draft, u"Long break (minutes)"_s, WidgetOption::longBreak,
                                                u"15"_s, parent));
            column->addWidget(EditorRows::field(draft, u"Focus sessions before a long break"_s,
                                                WidgetOption::cycleLength, u"4"_s, parent));
            column->addWidget(EditorRows::toggle(draft, u"Automatically continue to the next phase"_s,
                                                 WidgetOption::autoContinue, false, parent));
        }
        // The pomodoro switch above uses the autoContinue key too, but passes false where this one
        // passes true; keep them apart when changing either.
        if (kind == "posture"_L1) {
            column->addWidget(EditorRows::field(draft, u"Standing phase (minutes)"_s,
                                                WidgetOption::standingMinutes, u"5"_s, parent));
            column->addWidget(EditorRows::toggle(draft, u"Continue seated / standing cycles"_s,
                                                 WidgetOption::autoContinue, true, parent));
        }
        // Reminders come after the kind's own rows: a posture widget shows duration, standing
        // phase, cycle switch and then these.
        if (kind == "posture"_L1 || kind == "exercise"_L1) {
            addOptionReminders(draft, column, parent);
        }
        return;
    case Section::weather:
        column->addWidget(EditorRows::field(draft, u"City"_s, WidgetOption::city, u"Chicago"_s, parent));
        column->addWidget(EditorRows::helpLine(
            u"Your selected city is sent to Open-Meteo for weather and forecast data."_s, parent));
        return;
    case Section::water:
        column->addWidget(
            EditorRows::field(draft, u"Daily goal in glasses"_s, WidgetOption::goal, u"8"_s, parent));
        addOptionReminders(draft, column, parent);
        return;
    case Section::habit:
        column->addWidget(
            EditorRows::field(draft, u"Habit"_s, WidgetOption::habit, u"Read for 20 minutes"_s, parent));
        return;
    case Section::notes:
        column->addWidget(optionNote(draft, parent));
        return;
    case Section::path:
        // The kinds named here get a path row; others in these families get only the line that
        // sends the user to the widget panel.
        if (kind == "appLauncher"_L1 || kind == "folderLauncher"_L1 || kind == "recentFiles"_L1) {
            column->addWidget(EditorRows::field(draft, u"Path"_s, WidgetOption::path,
                                                u"Choose from the widget panel"_s, parent));
            column->addWidget(EditorRows::helpLine(
                u"Use the widget's native file picker to choose apps or folders."_s, parent));
        } else {
            column->addWidget(
                EditorRows::helpLine(u"Use the widget panel to choose its contents."_s, parent));
        }
        return;
    case Section::integration: {
        // The connection form gets a column of its own with a spacing of 14, and its widget is
        // passed as the parent so that the rows belong to it.
        auto *connection = new QWidget(parent);
        auto *rows = new QVBoxLayout(connection);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(14);
        EditorConnectionFields::build(draft, files, rows, connection);
        column->addWidget(connection);
        return;
    }
    case Section::liveData: {
        QLabel *line = mutedLabel(
            u"This widget uses live local data. Its actions are available by clicking it in the dock."_s,
            parent);
        // Without wrapping, the sentence would ask for its full width on one line.
        line->setWordWrap(true);
        column->addWidget(line);
        return;
    }
    }
}

} // namespace EditorOptionFields
