#pragma once

#include <QDebug>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The X tools the window tests drive the server with (xdotool, xwininfo, xprop).
namespace XTools {

// Runs a tool to its end and gives what it printed. A tool that does not finish is logged; a
// search that finds nothing ends with status 1, which is an answer, not a failure.
inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        qWarning() << program << arguments << "failed:" << process.readAllStandardError();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The first shown window whose name matches, with its place on the screen; empty when none is.
inline QRect windowNamed(const QString &name)
{
    const QString id
        = run(QStringLiteral("xdotool"), { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), name })
              .split(u'\n', Qt::SkipEmptyParts)
              .value(0);
    if (id.isEmpty()) {
        return {};
    }
    const QString out = run(QStringLiteral("xwininfo"), { QStringLiteral("-id"), id });
    const auto number = [&](const QString &label) {
        return QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s+(-?\\d+)"))
            .match(out)
            .captured(1)
            .toInt();
    };
    return QRect(number(QStringLiteral("Absolute upper-left X")), number(QStringLiteral("Absolute upper-left Y")),
                 number(QStringLiteral("Width")), number(QStringLiteral("Height")));
}

} // namespace XTools
