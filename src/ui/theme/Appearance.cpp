#include "ui/theme/Appearance.h"

#include "ui/theme/ThemeColor.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

Appearance::Appearance(ColorSchemePreference &desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
{
    connect(&m_desktop, &ColorSchemePreference::changed, this, &Appearance::apply);
    apply();
}

void Appearance::setChoice(const QString &choice)
{
    m_choice = choice;
    apply();
}

ColorScheme Appearance::scheme(const QString &choice, ColorScheme desktop)
{
    if (choice == "dark"_L1) {
        return ColorScheme::dark;
    }
    if (choice == "light"_L1) {
        return ColorScheme::light;
    }
    return desktop;
}

void Appearance::apply()
{
    QGuiApplication::setPalette(Theme::palette(scheme()));
}
