#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// One update a feed offers.
struct UpdateItem
{
    // The build number, as the feed writes it.
    QString version;
    // The version people read.
    QString shortVersion;
    std::optional<QString> minimumSystemVersion;
    std::optional<QString> maximumSystemVersion;
    // Absent for the default channel.
    std::optional<QString> channel;
    // The archive of the installation, its size and its Ed25519 signature.
    QUrl archive;
    qint64 length = 0;
    QByteArray signature;

    bool operator==(const UpdateItem &) const = default;
};

// The update feed: an RSS document whose items carry our own elements and attributes, signed
// whole by a detached Ed25519 signature (Base64) at the feed's address plus ".sig".
namespace UpdateFeed {

inline constexpr QLatin1StringView xmlNamespace { "https://brackenfold.com/xml-namespaces/updates" };
// The largest feed and signature read, and the largest update downloaded.
inline constexpr qint64 largestFeed = 1024 * 1024;
inline constexpr qint64 largestSignature = 1024;
inline constexpr qint64 largestArchive = 200LL * 1024 * 1024;

// The items worth considering, in feed order: an item without a decimal build, without an
// HTTPS archive on the feed's own host, without a length or without a well-formed signature is
// left out. One longer than `largestArchive` stays, so that the check can say it is too large.
// None when the document is not a readable feed.
std::optional<QList<UpdateItem>> parse(const QByteArray &document, const QUrl &feed);

// Whether `signature` is a valid Ed25519 signature of `message` by the 32-byte `publicKey`.
bool verify(QByteArrayView message, const QByteArray &signature, const QByteArray &publicKey);

} // namespace UpdateFeed
