/*
 * Splits a process's stat line into its name and the numbered fields after it. startTicks() goes
 * the whole way: read() fetches the text, parse() cuts it into views, and field() turns one view
 * into a number while the text is still held.
 */
#include "platform/system/ProcStatLine.h"

#include <QFile>

std::optional<ProcStatLine> ProcStatLine::parse(QByteArrayView line)
{
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    // At least one byte must follow the last bracket, which also keeps the slice at close + 1 in
    // range.
    if (open < 0 || close < open || close + 2 > line.size()) {
        return std::nullopt;
    }
    ProcStatLine parsed;
    parsed.name = line.sliced(open + 1, close - open - 1);
    // Trimming here and after each field drops the line feed and keeps extra spaces from making
    // empty fields, which would shift the numbering.
    QByteArrayView remaining = line.sliced(close + 1).trimmed();
    while (!remaining.isEmpty()) {
        const qsizetype space = remaining.indexOf(' ');
        parsed.rest.append(space < 0 ? remaining : remaining.first(space));
        remaining = space < 0 ? QByteArrayView() : remaining.sliced(space + 1).trimmed();
    }
    return parsed;
}

QByteArray ProcStatLine::read(const QString &procRoot, qint32 pid)
{
    if (pid <= 0) {
        return {};
    }
    QFile file(procRoot + QLatin1Char('/') + QString::number(pid) + QLatin1String("/stat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // A stat line is well under this, even with the longest name.
    return file.read(4096);
}

std::optional<quint64> ProcStatLine::startTicks(const QString &procRoot, qint32 pid)
{
    const QByteArray content = read(procRoot, pid);
    const std::optional<ProcStatLine> line = parse(content);
    return line ? line->field(22) : std::nullopt;
}

std::optional<quint64> ProcStatLine::field(int number) const
{
    // rest begins at field 3, so field 22 is at index 19.
    const qsizetype index = number - 3;
    if (index < 0 || index >= rest.size()) {
        return std::nullopt;
    }
    bool read = false;
    const quint64 value = rest.at(index).toULongLong(&read);
    return read ? std::optional(value) : std::nullopt;
}
