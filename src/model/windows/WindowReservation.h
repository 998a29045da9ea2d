#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>
#include <variant>

// One window the dock moved aside: enough to find the window again after a crash and to put it
// back. Rectangles are in Qt's global coordinates (y downwards).
struct WindowReservation
{
    qint32 pid = 0;
    // When the owning process started, in seconds since 2001-01-01 00:00:00 UTC. Compared
    // exactly: a process id reused by another launch never matches.
    double launch = 0;
    // The window's X id.
    quint32 number = 0;
    // Where the window was before it was first moved.
    QRectF original;
    // Where it was moved to.
    QRectF adjusted;

    bool operator==(const WindowReservation &) const = default;

    // "<pid>:<launch>:<number>", the launch in seconds since 1970 in its shortest exact form,
    // always with a fraction. Two records are of one window exactly when these are equal.
    QString id() const;

    // Two frames are the same place when x, y, width and height each differ by less than 2
    // (compared on the normalised rectangles; any NaN makes them differ).
    static bool near(const QRectF &a, const QRectF &b);

    // The launch value of a process start.
    static double launchValue(const QDateTime &start);
};

// The journal file: a compact JSON array of records, keys in a fixed order.
namespace WindowReservationFile {

// Largest file read or written, in bytes.
inline constexpr qsizetype maximumBytes = 1'000'000;
// Most records a file holds.
inline constexpr qsizetype maximumRecords = 500;

QByteArray encode(const QList<WindowReservation> &records);

// The records of a file's bytes, or the sentence that says why they cannot be used: not a JSON
// array of records, over 500 records, a duplicate window, or a record that describes no window.
// The size limit is the reader's, which stops reading past it.
std::variant<QList<WindowReservation>, QString> decode(const QByteArray &bytes);

} // namespace WindowReservationFile
