// Precompiled for the views' and the application's tests: Qt Widgets joins the store's headers.
#pragma once

#include "support/StoreTestPch.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
