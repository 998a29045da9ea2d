/*
 * Shows either the request for access or the reminder rows, chosen again each time the panel
 * reports a change. What evaluate reads from the store is compared with m_shown, and the rows are
 * rebuilt only when they differ, so other changes leave the widgets alone. Clicks go to the
 * panel's operations; the section changes no row itself and waits for the next change to redraw.
 */
#include "ui/panels/sections/RemindersSection.h"

#include "store/AppStore.h"
#include "ui/panels/PanelOperations.h"
#include "ui/panels/WidgetPanel.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/theme/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

RemindersSection::RemindersSection(WidgetPanel &panel, QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_parts = SectionKit::gatedList(*this, *layout, u"Enable Reminders"_s, u"All caught up"_s, listLimit);

    connect(m_parts.enable, &QPushButton::clicked, this, [this] { m_panel.operations().enableReminders(); });
    connect(&m_panel, &WidgetPanel::changed, this, &RemindersSection::evaluate);
    evaluate();
}

// Asks for the gate's own hidden flag, not whether it is on screen, so the answer also holds
// before the panel is shown.
bool RemindersSection::showsGate() const
{
    return !m_parts.gate->isHidden();
}

void RemindersSection::evaluate()
{
    AppStore &store = m_panel.store();
    const bool access = store.hasCalendarAccess(CalendarBackend::Kind::reminders);
    m_parts.showAccess(access);
    // Where the calendar service's client cannot run, asking again changes nothing until Halvorn
    // starts again: the sentence says what to do instead.
    const CalendarBackend *backend = store.calendarFeed().backend();
    // Without a backend the button stays available; only the notInstalled answer hides it.
    m_parts.enable->setVisible(!backend
                               || backend->access(CalendarBackend::Kind::reminders)
                                   != CalendarBackend::Access::notInstalled);
    if (!access) {
        m_parts.message->setText(store.reminderMessage());
        // Forgotten, so that reminders found once access is back differ from it and are built
        // afresh.
        m_shown.clear();
        return;
    }
    m_parts.empty->setVisible(store.reminders().isEmpty());
    // Of 35 matching reminders the first 20 are listed, in the store's order.
    const QList<CalendarReminder> shown = store.visibleReminders(m_panel.widget()).mid(0, listed);
    // The count is compared too: after access was lost m_shown is empty while old rows may still
    // be in the layout, and an empty new list would otherwise match and leave them there.
    if (shown == m_shown && m_parts.rows->count() == shown.size()) {
        return;
    }
    m_shown = shown;
    SectionKit::clearRows(*m_parts.rows);
    const double side = SymbolCatalog::side(Theme::pointSize(Theme::TextSize::body));
    for (const CalendarReminder &reminder : std::as_const(m_shown)) {
        auto *row = new QWidget(m_parts.rowsHolder);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(Theme::defaultSpacing);
        line->setAlignment(Qt::AlignTop);
        auto *complete = new SymbolButton(u"circle"_s, ThemeColor::primary(), side, row);
        complete->setAccessibleName(u"Complete reminder"_s);
        complete->setToolTip(u"Complete reminder"_s);
        line->addWidget(complete, 0, Qt::AlignTop);
        QLabel *title
            = textLabel(reminder.title.isEmpty() ? u"Reminder"_s : reminder.title, Theme::TextSize::body,
                        Theme::TextWeight::regular, Theme::TextFace::standard, row);
        title->setWordWrap(true);
        line->addWidget(title, 1);
        // The reminder is captured by value, so the click completes the one drawn in this row even
        // after m_shown was replaced.
        connect(complete, &QAbstractButton::clicked, this,
                [this, reminder] { m_panel.operations().completeReminder(reminder); });
        m_parts.rows->addWidget(row);
    }
    m_parts.rowsReplaced();
}
