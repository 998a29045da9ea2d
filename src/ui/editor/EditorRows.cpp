/*
 * Builds the rows of the editor's form. A bound row reads its option from the draft once, while it
 * is being built, and from then on only carries the user's changes back. No row listens to the
 * draft, so a value changed elsewhere shows up only when the rows are built again.
 */
#include "ui/editor/EditorRows.h"

#include "ui/editor/EditorDraft.h"
#include "ui/panels/sections/SectionKit.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/theme/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace EditorRows {

namespace {

// Between a row's label and its field.
constexpr int labelGap = 5;

} // namespace

QLabel *rowLabel(const QString &text, QWidget *parent)
{
    return textLabel(text, Theme::TextSize::caption, Theme::TextWeight::semibold, Theme::TextFace::standard,
                     parent);
}

QLabel *helpLine(const QString &text, QWidget *parent)
{
    QLabel *line = mutedLabel(text, parent);
    line->setFont(Theme::font(Theme::NamedStyle::caption));
    line->setWordWrap(true);
    return line;
}

QWidget *field(EditorDraft &draft, const QString &label, const QString &key, const QString &placeholder,
               QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(labelGap);
    layout->addWidget(rowLabel(label, row));
    auto *edit = new QLineEdit(draft.text(key), row);
    edit->setObjectName(key);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(label);
    layout->addWidget(edit);
    // Unlike textChanged, textEdited stays silent when code sets the text. The draft is also the
    // connection's context, so the captured reference is not used once the draft is destroyed.
    QObject::connect(edit, &QLineEdit::textEdited, &draft,
                     [&draft, key](const QString &text) { draft.setText(key, text); });
    return row;
}

QWidget *toggle(EditorDraft &draft, const QString &title, const QString &key, bool onWhenAbsent,
                QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::defaultSpacing);
    auto *name = new QLabel(title, row);
    // Left to guess, a label would render a title that looks like markup as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    auto *toggle = new SettingsSwitch(title, row);
    toggle->setObjectName(key);
    toggle->setChecked(draft.isOn(key, onWhenAbsent));
    name->setBuddy(toggle);
    layout->addWidget(name, 1);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    // setChecked does not emit clicked, so the starting state set above is not written to the
    // draft.
    QObject::connect(toggle, &QAbstractButton::clicked, &draft,
                     [&draft, key](bool on) { draft.setOn(key, on); });
    return row;
}

QWidget *picker(EditorDraft &draft, const QString &title, const QString &key, const QString &fallback,
                const QList<Choice> &choices, bool reshapes, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::defaultSpacing);
    auto *name = new QLabel(title, row);
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);
    auto *box = new QComboBox(row);
    box->setObjectName(key);
    const QString current = draft.text(key, fallback);
    for (const Choice &choice : choices) {
        box->addItem(choice.label, choice.value);
    }
    // Adding the first item to an empty box selects it, so the index is set even when nothing
    // matches: findData then gives -1, which clears the selection instead of showing the first
    // choice as if it were stored.
    box->setCurrentIndex(box->findData(current));
    name->setBuddy(box);
    layout->addWidget(box);
    layout->addStretch();
    // Activated only by the user, so the default shown is never stored by itself.
    QObject::connect(box, &QComboBox::activated, &draft, [&draft, box, key, reshapes](int index) {
        const QString value = box->itemData(index).toString();
        // Laying the form out again discards this box with the other rows, so the value is read
        // first and nothing touches the box afterwards.
        if (reshapes) {
            draft.choose(key, value);
        } else {
            draft.setText(key, value);
        }
    });
    return row;
}

} // namespace EditorRows
