#pragma once

#include "ui/theme/ThemeColor.h"

#include <QString>

class QLabel;
class QWidget;

// The small texts the settings sections and onboarding set under their controls.
namespace SettingsText {

// An explanation in the caption size and the muted colour, wrapping onto as many lines as it
// needs.
QLabel *caption(const QString &text, QWidget *parent = nullptr);
// The same in a colour of the design system (the warnings, in orange).
QLabel *caption(const QString &text, const ThemeColor &color, QWidget *parent = nullptr);

} // namespace SettingsText
