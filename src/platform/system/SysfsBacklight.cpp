/*
 * Reads the screen's brightness from sysfs and changes it through logind on the bus. read() picks
 * one device under class/backlight and returns its name with the level as a fraction of its
 * maximum. write() takes such a name and fraction, reads the maximum again and sends logind the
 * raw number. Reading is done on the spot, while write() is a coroutine that waits for the answer.
 */
#include "platform/system/SysfsBacklight.h"

#include "platform/PlatformLog.h"
#include "platform/dbus/DBusCalls.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QtMath>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A change that takes longer than this counts as refused, so the slider never waits long.
constexpr int answerTimeout = 2000;

std::optional<qint64> readNumber(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = file.read(64).trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QByteArray readWord(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(64).trimmed() : QByteArray();
}

// Firmware and platform interfaces drive the built-in panel; a raw one usually does too, but
// is the last choice, as systemd ranks them.
int typeRank(const QByteArray &type)
{
    if (type == "firmware") {
        return 0;
    }
    if (type == "platform") {
        return 1;
    }
    // An unknown type, or the empty word of a file that could not be opened, gets -1, and read()
    // passes over it.
    return type == "raw" ? 2 : -1;
}

} // namespace

SysfsBacklight::SysfsBacklight(QString root, QDBusConnection bus)
    : m_root(std::move(root))
    , m_bus(std::move(bus))
{
}

std::optional<Backlight::Level> SysfsBacklight::read() const
{
    const QDir folder(m_root + u"/class/backlight"_s);
    QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Devices with this prefix are left out whatever type they report.
    names.removeIf([](const QString &name) { return name.startsWith(u"ddcci"_s); });
    // A stable sort keeps the name order among devices of one rank, so the choice is the same each
    // time. Those of rank -1 come first, which is why the loop below skips them and goes on.
    std::stable_sort(names.begin(), names.end(), [&folder](const QString &a, const QString &b) {
        return typeRank(readWord(folder.filePath(a + u"/type"_s)))
            < typeRank(readWord(folder.filePath(b + u"/type"_s)));
    });
    for (const QString &name : std::as_const(names)) {
        if (typeRank(readWord(folder.filePath(name + u"/type"_s))) < 0) {
            continue;
        }
        const std::optional<qint64> maximum = readNumber(folder.filePath(name + u"/max_brightness"_s));
        const std::optional<qint64> current = readNumber(folder.filePath(name + u"/brightness"_s));
        // A maximum of 0 would be a division by zero, so the next device is tried instead.
        if (!maximum || !current || *maximum <= 0) {
            continue;
        }
        // A brightness of 300 with a maximum of 1200 gives 0.25.
        return Level { name, double(*current) / double(*maximum) };
    }
    return std::nullopt;
}

QCoro::Task<bool> SysfsBacklight::write(QString device, double brightness)
{
    // The name becomes part of a path, so one with a slash or a leading dot gets no maximum and is
    // refused below without a file being read.
    const std::optional<qint64> maximum = device.contains(u'/') || device.startsWith(u'.')
        ? std::nullopt
        : readNumber(m_root + u"/class/backlight/"_s + device + u"/max_brightness"_s);
    // The raw value is sent as an unsigned 32-bit number, so the maximum must fit one. NaN would
    // pass through clamp(), hence the test for a finite number.
    if (!maximum || *maximum <= 0 || *maximum > std::numeric_limits<quint32>::max()
        || !std::isfinite(brightness)) {
        co_return false;
    }
    // With a maximum of 1200, 0.5 is sent as 600 and 1.7 is held at 1200.
    const auto raw = quint32(std::llround(std::clamp(brightness, 0.0, 1.0) * double(*maximum)));
    // Nothing of this object is touched once the answer is awaited. Literals stay out of
    // co_await expressions, which GCC 12 miscompiles.
    const QDBusConnection bus = m_bus;
    const QString service = u"org.freedesktop.login1"_s;
    const QString path = u"/org/freedesktop/login1/session/auto"_s;
    const QString interface = u"org.freedesktop.login1.Session"_s;
    const QString method = u"SetBrightness"_s;
    const QVariantList arguments { u"backlight"_s, device, raw };
    const QDBusMessage answer
        = co_await DBusCalls::call(bus, service, path, interface, method, arguments, answerTimeout);
    // Anything but a proper reply counts as refused and is logged.
    if (answer.type() != QDBusMessage::ReplyMessage) {
        qCInfo(lcPlatform) << "brightness change refused:" << answer.errorMessage();
        co_return false;
    }
    co_return true;
}
