// Precompiled for the views and the application: everything below plus Qt Widgets.
#pragma once

#include "GuiPch.h"

#include <QApplication>
#include <QWidget>
