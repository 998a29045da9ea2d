#pragma once

#include <QString>

// The one way byte counts are written for people: "0 bytes", "1 byte", "999 bytes", then whole
// kilobytes, megabytes with one decimal and larger units with two, trailing zeros dropped; a
// value moves to the next unit once it would read 1000 or more. Written in the C locale.
namespace ByteCount {

enum class Base
{
    // Units of 1000 (KB, MB, GB...): file sizes.
    decimal,
    // Units of 1024 (KiB, MiB, GiB...): memory, disk space and transfer rates.
    binary,
};

QString text(qint64 bytes, Base base);
// A measured amount: negative and not-a-number count as 0, a fraction of a byte is dropped, and
// anything beyond the largest count is written as that count.
QString text(double bytes, Base base);

} // namespace ByteCount
