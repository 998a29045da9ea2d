#pragma once

#include <QList>
#include <QString>

class EditorDraft;
class QComboBox;
class QLabel;
class QWidget;

// The controls the editor's form is made of, each bound to one option of the draft. A control
// writes only when the user changes it: showing a default stores nothing. Each control's object
// name is its option key.
namespace EditorRows {

struct Choice
{
    QString label;
    QString value;
};

// The title above a field, in the row label's style.
QLabel *rowLabel(const QString &text, QWidget *parent);
// A line of explanation in the muted caption style.
QLabel *helpLine(const QString &text, QWidget *parent);
// A label over a rounded text field holding the option's text (empty while it is absent).
QWidget *field(EditorDraft &draft, const QString &label, const QString &key, const QString &placeholder,
               QWidget *parent);
// A title with the settings' switch at the row's end, on while the option's text is "true" (or,
// absent, when `onWhenAbsent`).
QWidget *toggle(EditorDraft &draft, const QString &title, const QString &key, bool onWhenAbsent,
                QWidget *parent);
// A pop-up choice showing the option's value, or `fallback` while it is absent; no choice is shown
// selected for a value none of them stores. With `reshapes`, a choice lays the form out again.
QWidget *picker(EditorDraft &draft, const QString &title, const QString &key, const QString &fallback,
                const QList<Choice> &choices, bool reshapes, QWidget *parent);

} // namespace EditorRows
