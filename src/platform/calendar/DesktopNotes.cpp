/*
 * Forwards memo reads to a source that the calendar module creates on first use and this object
 * then keeps. Without the module, availability is simply false, while reading the newest note
 * throws.
 */
#include "platform/calendar/DesktopNotes.h"

#include "model/common/DomainError.h"
#include "platform/PluginModule.h"
#include "platform/calendar/CalendarModule.h"

DesktopNotes::DesktopNotes() = default;

DesktopNotes::~DesktopNotes() = default;

NotesSource *DesktopNotes::notes()
{
    // A failed load leaves this null, so the next call tries again.
    if (!m_notes) {
        if (auto *module = PluginModule::load<CalendarModule>(QStringLiteral("calendar"))) {
            m_notes = module->createNotes();
        }
    }
    return m_notes.get();
}

bool DesktopNotes::isAvailable(std::stop_token stop)
{
    NotesSource *source = notes();
    return source && source->isAvailable(std::move(stop));
}

LatestNote DesktopNotes::newest(std::stop_token stop)
{
    NotesSource *source = notes();
    if (!source) {
        throw DomainError(QStringLiteral("Notes can't be read because a part of Halvorn is missing. "
                                         "Reinstall Halvorn, then connect again."));
    }
    return source->newest(std::move(stop));
}
