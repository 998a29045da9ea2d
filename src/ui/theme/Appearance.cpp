#include "ui/theme/Appearance.h"

#include "services/icons/IconTheme.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeColor.h"
#include "ui/theme/ThemeStyle.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// The themes looked for when the desktop names none, in order; Adwaita is installed with the
// program.
const QStringList installedThemes { u"Adwaita"_s };

bool installed(const QString &theme)
{
    for (const QString &folder : QIcon::themeSearchPaths()) {
        if (QFileInfo::exists(folder + u'/' + theme + u"/index.theme"_s)) {
            return true;
        }
    }
    return false;
}

void chooseIconTheme()
{
    // Without a platform theme (offscreen) Qt looks nowhere; desktops look in the data folders.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_s,
                                                           QStandardPaths::LocateDirectory)) {
        if (!paths.contains(folder)) {
            paths.append(folder);
        }
    }
    // Qt reads each theme's index on the main thread and would wait for good on a FIFO there.
    QIcon::setThemeSearchPaths(IconTheme::readableFolders(paths));
    const QString named = QIcon::themeName();
    if (!named.isEmpty() && named != "hicolor"_L1) {
        return;
    }
    for (const QString &theme : installedThemes) {
        if (installed(theme)) {
            QIcon::setThemeName(theme);
            return;
        }
    }
}

// The program's icon as windows carry it. X11 takes a window's icon as the pixels of every size
// it has in one request, and Qt draws each size at the screen's scale: at 2x the desktop
// theme's 512-pixel picture came to 1024 pixels a side, more than one request may hold, and Qt
// left windows without an icon (saying so at every window). Window managers and task switchers
// show it at 16 to 128 pixels.
QIcon windowIcon(const QIcon &icon)
{
    QIcon sized;
    for (const int side : { 16, 24, 32, 48, 64, 128 }) {
        const QPixmap picture = icon.pixmap(QSize(side, side), 1.0);
        if (!picture.isNull()) {
            sized.addPixmap(picture);
        }
    }
    return sized;
}

} // namespace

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

void Appearance::prepareApplication()
{
    chooseIconTheme();
    QApplication::setStyle(new ThemeStyle);
    QApplication::setFont(
        Theme::font(Theme::TextSize::body, Theme::TextWeight::regular, Theme::TextFace::standard));
    const QIcon themed = IconTheme::icon(u"halvorn"_s);
    QApplication::setWindowIcon(windowIcon(themed.isNull() ? Theme::appIcon() : themed));
}

void Appearance::apply()
{
    const QPalette palette = Theme::palette(scheme());
    QGuiApplication::setPalette(palette);
    // A tip keeps the palette it was first shown with unless told.
    QToolTip::setPalette(palette);
}
