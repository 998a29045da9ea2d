#pragma once

#include <QString>

class EditorDraft;
class FilePicker;
class QVBoxLayout;
class QWidget;

// The editor's option controls for a widget's family and kind: clocks, timers and routines with
// their reminders, weather, water, habits, notes, launchers and files; the connection form for
// the integration family; a line saying there is nothing to set for the others.
namespace EditorOptionFields {

enum class Section
{
    clock,
    timer,
    weather,
    water,
    habit,
    notes,
    path,
    integration,
    liveData,
};

// The section shown for a family.
Section section(const QString &family);

// Adds the draft's controls to the column.
void build(EditorDraft &draft, FilePicker *files, QVBoxLayout *column, QWidget *parent);

} // namespace EditorOptionFields
