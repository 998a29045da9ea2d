// Precompiled once for every test program. Qt Test itself stays out: it depends on each
// test's own build folder.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
