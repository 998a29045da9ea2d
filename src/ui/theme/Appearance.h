#pragma once

#include "platform/ColorSchemePreference.h"

#include <QObject>
#include <QString>

// The colour scheme the application draws in, kept in the application's palette: the
// configuration's choice of "dark" or "light", or for "system" (and any other choice) the
// scheme the desktop prefers, followed while the program runs.
class Appearance : public QObject
{
    Q_OBJECT

public:
    explicit Appearance(ColorSchemePreference &desktop, QObject *parent = nullptr);

    // The configuration's appAppearance.
    void setChoice(const QString &choice);
    ColorScheme scheme() const { return scheme(m_choice, m_desktop.scheme()); }

    static ColorScheme scheme(const QString &choice, ColorScheme desktop);

private:
    void apply();

    ColorSchemePreference &m_desktop;
    QString m_choice;
};
