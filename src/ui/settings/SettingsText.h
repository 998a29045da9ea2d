#pragma once

#include "ui/theme/ThemeColor.h"

#include <QString>

class QLabel;
class QWidget;

// The small texts the settings sections and onboarding set under their controls.
namespace SettingsText {

// An explanation in the desktop's caption style and the muted colour, wrapping onto as many
// lines as it needs.
QLabel *caption(const QString &text, QWidget *parent = nullptr);
// The same in a colour of the design system (the warnings, in orange).
QLabel *caption(const QString &text, const ThemeColor &color, QWidget *parent = nullptr);
// A line at the type scale's 11 points with its letter spacing, otherwise as a caption.
QLabel *detail(const QString &text, QWidget *parent = nullptr);
QLabel *detail(const QString &text, const ThemeColor &color, QWidget *parent = nullptr);

} // namespace SettingsText
