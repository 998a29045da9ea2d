#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <stdexcept>

// A file or text that does not have the form its reader requires.
class DecodingError : public std::runtime_error
{
public:
    explicit DecodingError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Strict readers for the program's JSON files: a value of the wrong type, a number that does
// not fit its field or a malformed UUID is an error, never a silent default.
namespace JsonReader {

// The input must be exactly one JSON object.
QJsonObject parseObject(const QByteArray &bytes);

// A required member: present and not null.
QJsonValue required(const QJsonObject &object, const QString &key);
// An optional member: absent when missing or null.
std::optional<QJsonValue> optional(const QJsonObject &object, const QString &key);

qint64 integer(const QJsonValue &value, const QString &key);
int int32(const QJsonValue &value, const QString &key);
quint32 unsigned32(const QJsonValue &value, const QString &key);
double number(const QJsonValue &value, const QString &key);
bool boolean(const QJsonValue &value, const QString &key);
QString string(const QJsonValue &value, const QString &key);
// The hyphenated 8-4-4-4-12 form, digits in either case.
QUuid uuid(const QJsonValue &value, const QString &key);
QJsonArray array(const QJsonValue &value, const QString &key);
QJsonObject object(const QJsonValue &value, const QString &key);
QStringList strings(const QJsonValue &value, const QString &key);
QMap<QString, QString> stringMap(const QJsonValue &value, const QString &key);

// Upper-case hyphenated text of a UUID, as the program writes it.
QString uuidText(const QUuid &uuid);

} // namespace JsonReader
