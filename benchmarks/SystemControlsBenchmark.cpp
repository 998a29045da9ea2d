// Times what a brightness change and an accessory battery read cost the main thread while the
// services answer over the bus: logind and UPower from python-dbusmock on a private bus standing
// in for the system bus, a backlight fixture in a scratch folder. The Time column is the wait
// for the answer; the CPU column is the main thread's own time, as the bus traffic runs on Qt's
// D-Bus thread and in the services' processes while the main thread sleeps in its event loop.
// Run: tests/support/with-system-bus.sh build/benchmarks/system_controls_benchmark

#include "platform/dbus/LogindPower.h"
#include "platform/dbus/UPowerAccessorySensors.h"
#include "platform/system/SysfsBacklight.h"
#include "services/system/DisplayControls.h"
#include "support/DBusMock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace {

constexpr int accessories = 8;

bool onPrivateBus()
{
    return qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
}

// One change of the slider, from the call until its answer has been handled.
void brightnessChange(benchmark::State &state)
{
    if (!onPrivateBus()) {
        state.SkipWithError("run under tests/support/with-system-bus.sh");
        return;
    }
    DBusMock logind(QStringLiteral("logind"), QStringLiteral("org.freedesktop.login1"));
    const QString session = QStringLiteral("/org/freedesktop/login1/session/auto");
    logind.mock(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("AddSession"),
                { QStringLiteral("auto"), QStringLiteral("seat0"), 1000u, QStringLiteral("user"), true });
    logind.mock(session, QStringLiteral("AddMethod"),
                { QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"),
                  QStringLiteral("ssu"), QString(), QString() });
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("class/backlight/intel_backlight"));
    QDir().mkpath(folder);
    for (const auto &[name, text] :
         { std::pair { "type", "raw" }, { "max_brightness", "19200" }, { "brightness", "9600" } }) {
        QFile file(folder + u'/' + QLatin1String(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    SysfsBacklight backlight(root.path(), QDBusConnection::systemBus());
    LogindPower power(QDBusConnection::systemBus());
    DisplayControls controls(&backlight, &power);
    controls.refresh();
    // The controls publish once the answer is handled and the level read again.
    QSignalSpy answered(&controls, &DisplayControls::changed);
    float value = 0.2f;
    for (auto _ : state) {
        value = value > 0.8f ? 0.2f : value + 0.01f;
        answered.clear();
        controls.set(value);
        while (answered.isEmpty()) {
            answered.wait(50);
        }
    }
    if (!controls.error().isEmpty()) {
        state.SkipWithError(qPrintable(controls.error()));
    }
}

// One read of the accessory batteries, from the call until the sorted list is in hand.
void batteryRead(benchmark::State &state)
{
    if (!onPrivateBus()) {
        state.SkipWithError("run under tests/support/with-system-bus.sh");
        return;
    }
    DBusMock upower(QStringLiteral("upower"), QStringLiteral("org.freedesktop.UPower"));
    for (int index = 0; index < accessories; ++index) {
        upower.addObject(QStringLiteral("/org/freedesktop/UPower"),
                         QStringLiteral("/org/freedesktop/UPower/devices/mouse_%1").arg(index),
                         QStringLiteral("org.freedesktop.UPower.Device"),
                         { { QStringLiteral("Model"), QStringLiteral("Mouse %1").arg(index) },
                           { QStringLiteral("Percentage"), 10.0 * index },
                           { QStringLiteral("PowerSupply"), false } });
    }
    UPowerAccessorySensors sensors(QDBusConnection::systemBus());
    for (auto _ : state) {
        const QList<AccessoryBattery> batteries = QCoro::waitFor(sensors.batteries());
        benchmark::DoNotOptimize(batteries.size());
    }
}

} // namespace

BENCHMARK(brightnessChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(batteryRead)->Unit(benchmark::kMicrosecond);
