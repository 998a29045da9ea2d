#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace JsonWriter {
class Stream;
}

// One widget on a dock. Every setting lives in `options` as text; numbers are read with
// number() and switches are "true"/"false".
struct DockWidget
{
    QUuid id;
    QString kind;
    QString title;
    QMap<QString, QString> options;

    bool operator==(const DockWidget &) const = default;

    // The option as a finite number in locale-independent notation, otherwise the fallback.
    double number(const QString &key, double fallback) const;

    // The option keys widgets rewrite while they run (timer state, counters, note text).
    static const QStringList &volatileOptionKeys();

    static DockWidget fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    // The object of toJson(), written straight into the stream.
    void writeJson(JsonWriter::Stream &out) const;
};
