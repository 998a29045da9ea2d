#pragma once

#include "model/windows/WindowReservation.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

// What recovery found of a reserved window.
namespace ReservationWindowState {
// The window is there, with this frame.
struct Current
{
    QRectF frame;
};
// The program, its launch or the window no longer exists: the record goes.
struct Gone
{ };
// The window cannot be examined now: the record stays as it is.
struct Unavailable
{ };
} // namespace ReservationWindowState

using ReservationWindowFound = std::variant<ReservationWindowState::Current, ReservationWindowState::Gone,
                                            ReservationWindowState::Unavailable>;

// The journal of windows the dock moved aside (window-recovery.json), written durably before
// each move so the windows can be put back after a crash. A file that cannot be used is left as
// it is, reported, and refuses every change until it is repaired or removed. It never touches
// a window itself. Main thread only.
class WindowReservationJournal
{
public:
    // Reads the file when it exists; never fails.
    explicit WindowReservationJournal(QString file);

    const QString &file() const { return m_file; }
    // The records in file order: what was last read or written; empty after a failed read.
    const QList<WindowReservation> &records() const { return m_records; }
    // Why the file could not be used; while set, the journal refuses every change.
    const std::optional<QString> &error() const { return m_error; }

    // Records a reservation before the window is moved; on return the file holds it. A window
    // reserved again where it was put keeps its first original frame. Throws the load error, a
    // full journal (500 records or 1,000,000 bytes), or the write's failure; the records are
    // then unchanged.
    void prepare(WindowReservation reservation);

    using Read = std::function<ReservationWindowFound(const WindowReservation &)>;
    using Apply = std::function<bool(const WindowReservation &)>;
    // Settles every record: a window still where it was put, or already back, is put back
    // (`apply`, which says whether that held) and its record goes; one moved elsewhere since is
    // left alone and its record goes; gone windows' records go; unavailable ones stay. The file
    // is rewritten unless every record stays. Throws the load error or the write's failure.
    void recover(const Read &read, const Apply &apply);

private:
    void load();
    void write(const QList<WindowReservation> &records);

    QString m_file;
    QList<WindowReservation> m_records;
    std::optional<QString> m_error;
};
