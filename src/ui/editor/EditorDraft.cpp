/*
 * Keeps one widget's options as texts and tells the form when to lay itself out again. Text,
 * switch and choice edits all end in setText, which stays silent; only choose and replace emit
 * reshaped.
 */
#include "ui/editor/EditorDraft.h"

using namespace Qt::StringLiterals;

EditorDraft::EditorDraft(DockWidget widget, QObject *parent)
    : QObject(parent)
    , m_widget(std::move(widget))
{
}

void EditorDraft::replace(const DockWidget &widget)
{
    m_widget = widget;
    Q_EMIT reshaped();
}

void EditorDraft::setTitle(const QString &title)
{
    m_widget.title = title;
}

QString EditorDraft::text(const QString &key, const QString &fallback) const
{
    const auto found = m_widget.options.constFind(key);
    return found == m_widget.options.cend() ? fallback : *found;
}

void EditorDraft::setText(const QString &key, const QString &text)
{
    m_widget.options.insert(key, text);
}

void EditorDraft::choose(const QString &key, const QString &text)
{
    // Stored before the signal, so a slot that reads the draft while it is emitted finds the new
    // text.
    setText(key, text);
    Q_EMIT reshaped();
}

bool EditorDraft::isOn(const QString &key, bool onWhenAbsent) const
{
    return text(key, onWhenAbsent ? u"true"_s : QString()) == "true"_L1;
}

void EditorDraft::setOn(const QString &key, bool on)
{
    setText(key, on ? u"true"_s : u"false"_s);
}

void EditorDraft::setToken(const QString &token)
{
    m_token = token;
    m_tokenChanged = true;
}
