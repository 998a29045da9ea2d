/*
 * Keeps the frames of moved windows in a file and in m_records, which change together. load() runs
 * once, from the constructor, and turns a problem into m_error instead of throwing; prepare() and
 * recover() then throw that error before doing anything. Both work on a new list and hand it to
 * write(), so a failure on the way leaves the old records in force.
 */
#include "services/windows/WindowReservationJournal.h"

#include "model/common/AtomicFile.h"
#include "model/common/BoundedFile.h"

namespace {

const QString unreadable = QStringLiteral("Window recovery journal could not be read.");
const QString tooLarge = QStringLiteral("Window recovery journal is too large.");
const QString full = QStringLiteral("The window recovery journal is full.");

} // namespace

WindowReservationJournal::WindowReservationJournal(QString file)
    : m_file(std::move(file))
{
    load();
}

void WindowReservationJournal::load()
{
    // Through the bounded reader, so a FIFO put in the file's place cannot hold the start up.
    const BoundedFile::Result file = BoundedFile::read(m_file, WindowReservationFile::maximumBytes);
    if (file.refusal == BoundedFile::Refusal::missing) {
        // A missing file is an empty, healthy journal.
        return;
    }
    if (file.refusal == BoundedFile::Refusal::tooLarge) {
        m_error = tooLarge;
        return;
    }
    if (!file) {
        m_error = unreadable;
        return;
    }
    auto decoded = WindowReservationFile::decode(file.bytes);
    if (const QString *problem = std::get_if<QString>(&decoded)) {
        m_error = *problem;
        return;
    }
    m_records = std::get<QList<WindowReservation>>(std::move(decoded));
}

void WindowReservationJournal::write(const QList<WindowReservation> &records)
{
    // The file goes first: if this throws, m_records still matches what was last written.
    AtomicFile::write(m_file, WindowReservationFile::encode(records), AtomicFile::Sync::durable);
    m_records = records;
}

void WindowReservationJournal::prepare(WindowReservation reservation)
{
    if (m_error) {
        throw DomainError::invalid(*m_error);
    }
    const QString identity = reservation.id();
    QList<WindowReservation> records;
    for (const WindowReservation &record : std::as_const(m_records)) {
        if (record.id() != identity) {
            records.append(record);
            continue;
        }
        // Still where it was put (also when only its size stuck): back to where it was first.
        const QRectF placed(record.original.topLeft(), record.adjusted.size());
        // Example: a window first at (0, 0) sized 1000 by 800 was put at (100, 0) sized 900 by
        // 800. Reserved again from there, it matches `adjusted` and keeps (0, 0) 1000 by 800 as
        // its original. From (0, 0) sized 900 by 800 it matches `placed`, with the same result.
        // From anywhere else the new original stands.
        if (WindowReservation::near(reservation.original, record.adjusted)
            || WindowReservation::near(reservation.original, placed)) {
            reservation.original = record.original;
        }
    }
    records.append(reservation);
    // Refused now rather than written into a file the next start would refuse.
    if (records.size() > WindowReservationFile::maximumRecords
        || WindowReservationFile::encode(records).size() > WindowReservationFile::maximumBytes) {
        throw DomainError::invalid(full);
    }
    // Reads back what would be written, so a record the decoder rejects is refused here and cannot
    // make the whole file unusable at the next start.
    const auto checked = WindowReservationFile::decode(WindowReservationFile::encode(records));
    if (const QString *problem = std::get_if<QString>(&checked)) {
        throw DomainError::invalid(*problem);
    }
    write(records);
}

void WindowReservationJournal::recover(const Read &read, const Apply &apply)
{
    if (m_error) {
        throw DomainError::invalid(*m_error);
    }
    QList<WindowReservation> kept;
    for (const WindowReservation &record : std::as_const(m_records)) {
        const ReservationWindowFound found = read(record);
        if (std::holds_alternative<ReservationWindowState::Unavailable>(found)) {
            kept.append(record);
            continue;
        }
        const auto *current = std::get_if<ReservationWindowState::Current>(&found);
        if (!current) {
            continue;
        }
        // Moved or resized by someone else since: left where they put it.
        if (!WindowReservation::near(current->frame, record.adjusted)
            && !WindowReservation::near(current->frame, record.original)) {
            continue;
        }
        // A record whose window could not be put back stays for another try. Nothing is written
        // until the loop ends, so a crash in between leaves every record on disk, and windows
        // already back are recognised by their original frame.
        if (!apply(record)) {
            kept.append(record);
        }
    }
    if (kept != m_records) {
        write(kept);
    }
}
