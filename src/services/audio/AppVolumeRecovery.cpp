/*
 * Turns the app volume records into JSON bytes and back, and reads them from disk for the
 * controller's start. Encoding leaves out a volume or memory name that is not set, and decoding
 * takes their absence as such, so older records still read. Decoding is strict and all or nothing:
 * one wrong member anywhere rejects the whole record. Reading checks the file's kind and size
 * before it decodes, and tells a missing file, which is a valid empty record, from one that cannot
 * be used.
 */
#include "services/audio/AppVolumeRecovery.h"

#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace AppVolumeRecovery {

namespace {

// Channels a stream can have in the sound server.
constexpr qsizetype channelLimit = 32;
// The loudest level the sound server takes.
constexpr qint64 volumeLimit = 0x7fffffff;
// The longest name of the server's memory kept: more than any app's name.
constexpr qsizetype memoryNameLimit = 1024;
// Whole numbers a JSON number carries exactly.
constexpr qint64 exactLimit = qint64(1) << 53;

// Compares as sets, so the order of members does not matter, while a missing one and an unknown
// one both throw.
void expectKeys(const QJsonObject &object, const QSet<QString> &keys)
{
    const QStringList present = object.keys();
    if (QSet<QString>(present.cbegin(), present.cend()) != keys) {
        throw DecodingError(u"unexpected members"_s);
    }
}

// Both ends are inclusive. Callers narrow the result only after this check: a cookie of 4294967296
// throws here, where a bare cast to quint32 would turn it into 0.
qint64 bounded(const QJsonValue &value, const QString &key, qint64 low, qint64 high)
{
    const qint64 number = JsonReader::integer(value, key);
    if (number < low || number > high) {
        throw DecodingError(key + u" out of range"_s);
    }
    return number;
}

} // namespace

// The same apps in the same order must give the same bytes: the controller compares them with what
// it last wrote to decide whether to write at all.
QByteArray encode(const QList<App> &apps)
{
    QJsonArray list;
    for (const App &app : apps) {
        QJsonArray streams;
        for (const Stream &stream : app.streams) {
            QJsonArray volume;
            for (const quint32 level : stream.volume) {
                // QJsonValue takes no unsigned integers; qint64 holds every quint32 value.
                volume.append(qint64(level));
            }
            QJsonObject streamObject { { u"index"_s, qint64(stream.index) }, { u"volume"_s, volume } };
            // An empty name must be left out, not written as "": decode rejects a record with an
            // empty one.
            if (!stream.memory.isEmpty()) {
                streamObject.insert(u"memory"_s, stream.memory);
            }
            streams.append(streamObject);
        }
        QJsonObject object { { u"cookie"_s, qint64(app.cookie) },
                             { u"pid"_s, app.pid },
                             { u"start"_s, qint64(app.start) },
                             { u"streams"_s, streams } };
        // Tests whether a volume is set, not its value, so a muted app's 0.0 is written too.
        if (app.volume) {
            object.insert(u"volume"_s, *app.volume);
        }
        list.append(object);
    }
    return JsonWriter::write(QJsonObject { { u"apps"_s, list }, { u"version"_s, 1 } });
}

// An empty list of apps is a good record and differs from none. Both ways of failing, a thrown
// DecodingError and an early return, give none.
std::optional<QList<App>> decode(const QByteArray &bytes)
{
    try {
        const QJsonObject root = JsonReader::parseObject(bytes);
        expectKeys(root, { u"apps"_s, u"version"_s });
        if (bounded(JsonReader::required(root, u"version"_s), u"version"_s, 1, 1) != 1) {
            return std::nullopt;
        }
        QList<App> apps;
        for (const QJsonValue &item : JsonReader::array(JsonReader::required(root, u"apps"_s), u"apps"_s)) {
            const QJsonObject object = JsonReader::object(item, u"apps"_s);
            // Records from before the volume was kept have none.
            const bool withVolume = object.contains(u"volume"_s);
            QSet<QString> keys { u"cookie"_s, u"pid"_s, u"start"_s, u"streams"_s };
            if (withVolume) {
                keys.insert(u"volume"_s);
            }
            expectKeys(object, keys);
            App app;
            if (withVolume) {
                const double number = JsonReader::number(object.value(u"volume"_s), u"volume"_s);
                // Put as a negated range so that NaN, for which every comparison is false, is
                // rejected too.
                if (!(number >= 0.0 && number <= 1.0)) {
                    return std::nullopt;
                }
                app.volume = number;
            }
            app.pid = qint32(bounded(JsonReader::required(object, u"pid"_s), u"pid"_s, 1, INT32_MAX));
            app.start = quint64(bounded(JsonReader::required(object, u"start"_s), u"start"_s, 0, exactLimit));
            app.cookie = quint32(bounded(JsonReader::required(object, u"cookie"_s), u"cookie"_s, 0, UINT32_MAX));
            const QJsonArray streams = JsonReader::array(JsonReader::required(object, u"streams"_s), u"streams"_s);
            for (const QJsonValue &entry : streams) {
                const QJsonObject streamObject = JsonReader::object(entry, u"streams"_s);
                Stream stream;
                // Records from before the server's memory was kept name none.
                if (streamObject.contains(u"memory"_s)) {
                    expectKeys(streamObject, { u"index"_s, u"volume"_s, u"memory"_s });
                    stream.memory = JsonReader::string(streamObject.value(u"memory"_s), u"memory"_s);
                    if (stream.memory.isEmpty() || stream.memory.size() > memoryNameLimit) {
                        return std::nullopt;
                    }
                } else {
                    expectKeys(streamObject, { u"index"_s, u"volume"_s });
                }
                stream.index
                    = quint32(bounded(JsonReader::required(streamObject, u"index"_s), u"index"_s, 0, UINT32_MAX - 1));
                const QJsonArray volume
                    = JsonReader::array(JsonReader::required(streamObject, u"volume"_s), u"volume"_s);
                // A stream needs at least one level, and 33 are already too many; an app without
                // streams, however, passes.
                if (volume.isEmpty() || volume.size() > channelLimit) {
                    return std::nullopt;
                }
                for (const QJsonValue &level : volume) {
                    stream.volume.append(quint32(bounded(level, u"volume"_s, 0, volumeLimit)));
                }
                app.streams.append(stream);
            }
            apps.append(app);
        }
        return apps;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

Reading read(const QString &path)
{
    struct stat status {};
    // lstat does not follow a symbolic link, so a link at this path fails the regular file check
    // below. Errors other than ENOENT, such as a folder that may not be searched, count as
    // invalid, not as missing.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return errno == ENOENT ? Reading {} : Reading { false, {} };
    }
    if (!S_ISREG(status.st_mode) || status.st_size > sizeLimit) {
        return Reading { false, {} };
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Reading { false, {} };
    }
    // Asks for one byte over the limit, 65537, so a file that grew since lstat is noticed instead
    // of being cut off and decoded.
    const QByteArray bytes = file.read(sizeLimit + 1);
    if (bytes.size() > sizeLimit) {
        return Reading { false, {} };
    }
    std::optional<QList<App>> apps = decode(bytes);
    return apps ? Reading { true, std::move(*apps) } : Reading { false, {} };
}

} // namespace AppVolumeRecovery
