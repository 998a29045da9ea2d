#pragma once

#include "platform/CalendarBackend.h"
#include "ui/panels/sections/SectionKit.h"

#include <QUrl>
#include <QWidget>
#include <optional>

class WidgetPanel;

// The upcoming events a calendar widget's kind selects, each with its time, place and a link to
// join its meeting or open its page; without access to a calendar, the store's hint and a way
// to ask for access.
class CalendarSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int listed = 12;
    static constexpr int listLimit = 350;

    explicit CalendarSection(WidgetPanel &panel, QWidget *parent = nullptr);

    // The link a row offers and its label: the meeting link when there is one ("Join Meeting"),
    // else the event's own https or http link ("Open event link"), else none.
    struct Link
    {
        QString label;
        QUrl url;
    };
    static std::optional<Link> link(const CalendarEvent &event);

    // The events listed, in order.
    QList<CalendarEvent> shown() const { return m_shown; }
    bool showsGate() const;
    QLabel *messageLabel() const { return m_parts.message; }
    QLabel *emptyLabel() const { return m_parts.empty; }
    QWidget *rowsHolder() const { return m_parts.rowsHolder; }

private:
    void evaluate();
    void openCalendar();

    WidgetPanel &m_panel;
    SectionKit::GatedList m_parts;
    QList<CalendarEvent> m_shown;
};
