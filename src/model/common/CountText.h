#pragma once

#include <QString>

// A count with the word for what it counts: "1 event", "0 events", "2 events". Written in the C
// locale, as every number the views show beside words.
namespace CountText {

QString of(qint64 count, const QString &one, const QString &many);

} // namespace CountText
