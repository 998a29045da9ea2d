#pragma once

#include "services/connection/RemoteValue.h"
#include "services/usage/UsageDatabase.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>

class Cancellation;

// The Gemini part of the token usage that OpenCode and Hermes record in their SQLite databases.
// Only ids, model names, times and token counts are selected, never message bodies.
namespace LocalUsageDatabase {

inline constexpr double largestCount = 1e15;

// This month's and today's Gemini tokens of an OpenCode database.
RemoteValue openCode(const QString &path, const QDateTime &now, const QTimeZone &zone,
                     const Cancellation *cancellation = nullptr);
// The cumulative Gemini tokens of a Hermes state database.
RemoteValue hermes(const QString &path, const Cancellation *cancellation = nullptr);

// A token count: a finite number from 0 to largestCount, never a boolean, text or null. Throws
// "The usage database contains an invalid token count.".
double count(const UsageDatabase::Value &value);
double count(const QJsonValue &value);

// Whether the model text names a Gemini model: its last "/" piece, in small letters, begins
// with "gemini-".
bool isGeminiModel(const QString &model);

// A token total in the user's locale, grouped, without decimals, a half going to the even
// whole number.
QString formatted(double tokens);

} // namespace LocalUsageDatabase
