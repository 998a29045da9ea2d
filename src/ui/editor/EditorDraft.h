#pragma once

#include "model/configuration/DockWidget.h"

#include <QObject>
#include <QString>

// The widget editor's working copy of one widget, with its credential field. Options are edited
// only as texts: an edited field stores exactly what it holds, an empty text included, and no key
// is ever removed here (Save checks them). A switch is on only when its text is exactly "true".
class EditorDraft : public QObject
{
    Q_OBJECT

public:
    explicit EditorDraft(DockWidget widget, QObject *parent = nullptr);

    const DockWidget &widget() const { return m_widget; }
    // The draft as Save left it, shown in the form again.
    void replace(const DockWidget &widget);
    void setTitle(const QString &title);

    // The option's text when present, whatever it is; the fallback only when the key is absent.
    QString text(const QString &key, const QString &fallback = QString()) const;
    void setText(const QString &key, const QString &text);
    // A choice that decides which controls show: stored, then the form is laid out again.
    void choose(const QString &key, const QString &text);

    bool isOn(const QString &key, bool onWhenAbsent) const;
    void setOn(const QString &key, bool on);

    // The credential typed in this editor; never one read from the keyring.
    const QString &token() const { return m_token; }
    // Once edited, even back to empty, the field counts as edited for the editor's life.
    bool tokenChanged() const { return m_tokenChanged; }
    void setToken(const QString &token);

Q_SIGNALS:
    // The controls to show may have changed: the form is built again from the draft.
    void reshaped();

private:
    DockWidget m_widget;
    QString m_token;
    bool m_tokenChanged = false;
};
