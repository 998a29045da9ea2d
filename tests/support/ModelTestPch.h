// Precompiled for the model's tests and, through the headers below, every other layer's: Qt
// Core and Qt Test. The folders Qt Test names in its macros are one value for every test, so
// Qt Test can be precompiled too.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include "support/MetaTypes.h"
#include "support/TestCases.h"
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
