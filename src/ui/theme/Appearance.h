#pragma once

#include "platform/ColorSchemePreference.h"

#include <QObject>
#include <QString>

// The colour scheme the application draws in, kept in the application's palette and in the
// tool tips' palette: the configuration's choice of "dark" or "light", or for "system" (and any
// other choice) the scheme the desktop prefers, followed while the program runs.
class Appearance : public QObject
{
    Q_OBJECT

public:
    explicit Appearance(ColorSchemePreference &desktop, QObject *parent = nullptr);

    // The configuration's appAppearance.
    void setChoice(const QString &choice);
    ColorScheme scheme() const { return scheme(m_choice, m_desktop.scheme()); }

    static ColorScheme scheme(const QString &choice, ColorScheme desktop);

    // Once the application object exists, on screen and offscreen alike: controls of the
    // platform's own look (push buttons, choice boxes, fields, menus, tool tips) are set in the
    // face the views draw with and bordered text fields outlined so they show in either scheme,
    // windows carry the program's icon, and where the desktop names no icon theme (a plain
    // window manager) icons come from an installed one before any is drawn by hand.
    static void prepareApplication();

private:
    void apply();

    ColorSchemePreference &m_desktop;
    QString m_choice;
};
