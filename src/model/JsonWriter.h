#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <stdexcept>

// A value that JSON cannot carry (an infinite or not-a-number number).
class EncodingError : public std::runtime_error
{
public:
    explicit EncodingError(const QString &message);
};

// The one writer of every JSON file and report the program writes: pretty-printed with two
// spaces per level, `"key" : value`, members sorted without regard to letter case and with
// runs of digits compared by value, "/" escaped as "\/", arrays in their order.
namespace JsonWriter {

QByteArray write(const QJsonValue &value);

// The member order of written objects: negative when a sorts before b.
int compareKeys(const QString &a, const QString &b);

} // namespace JsonWriter
