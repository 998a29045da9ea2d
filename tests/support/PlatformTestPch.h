// Precompiled for the platform layer's tests: Qt Gui, D-Bus and coroutines on top of the model's.
#pragma once

#include "support/ModelTestPch.h"

#include <QColor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcorotask.h>
