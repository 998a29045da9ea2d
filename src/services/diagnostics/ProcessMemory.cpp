/*
 * Reads the status file once and picks out four fields by key, in whatever order they come. Each
 * line is cut at its first colon and kibibytes() turns the rest into bytes.
 */
#include "services/diagnostics/ProcessMemory.h"

#include <QFile>
#include <QList>

namespace {

// "VmRSS:\t   1234 kB" in bytes; 0 for any other form.
double kibibytes(const QByteArray &value)
{
    // Folds tabs and padding into single spaces, so the value splits into exactly a number and a
    // unit: 1234 kB gives 1234 * 1024 = 1263616.
    const QList<QByteArray> parts = value.simplified().split(' ');
    bool ok = false;
    const qulonglong amount = parts.value(0).toULongLong(&ok);
    return ok && parts.size() == 2 && parts.at(1) == "kB" ? double(amount) * 1024 : 0;
}

} // namespace

ProcessMemory ProcessMemory::read(const QString &statusFile)
{
    ProcessMemory memory;
    QFile file(statusFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return memory;
    }
    double anonymous = 0;
    double swapped = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0) {
            continue;
        }
        const QByteArray key = line.left(colon);
        const QByteArray value = line.mid(colon + 1);
        if (key == "VmRSS") {
            memory.resident = kibibytes(value);
        } else if (key == "VmHWM") {
            memory.residentLifetimePeak = kibibytes(value);
        } else if (key == "RssAnon") {
            anonymous = kibibytes(value);
        } else if (key == "VmSwap") {
            swapped = kibibytes(value);
        }
    }
    // Summed after the loop because the two fields sit on separate lines; a missing one adds 0.
    memory.footprint = anonymous + swapped;
    return memory;
}
