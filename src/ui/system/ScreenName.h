#pragma once

#include <QString>

class QScreen;

// What people call a screen, as display text: its maker and model, else the name of its connector.
QString screenName(const QScreen *screen);
