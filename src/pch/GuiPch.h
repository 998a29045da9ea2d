// Precompiled for the platform, services and store layers: Qt Core, Gui, D-Bus and coroutines.
#pragma once

#include "ModelPch.h"

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcorotask.h>
