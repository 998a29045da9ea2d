/*
 * Reads an RSS update feed into a list of items and checks Ed25519 signatures. parse() walks the
 * document once, lets readItem() collect each item's fields and keeps those that isUsable()
 * accepts. It looks only at the length of an item's signature; whether a signature matches its
 * data is settled by verify(), which needs the message and the key.
 */
#include "services/updates/UpdateFeed.h"

#include "model/common/StrictBase64.h"
#include "services/updates/UpdateEligibility.h"
#include "services/updates/UpdateSignature.h"

#include <QXmlStreamReader>

namespace {

constexpr qsizetype edSignatureLength = 64;

bool isDecimal(const QString &text)
{
    // buildNumber() returns 0 for unreadable text too, so zero is accepted only in the exact
    // spelling "0"; "1.2" and "00" are refused.
    return UpdateEligibility::buildNumber(text) != 0 || text == QLatin1String("0");
}

// An item is kept only when everything needed to fetch and verify it is sound.
bool isUsable(const UpdateItem &item, const QUrl &feed)
{
    // port() is -1 when an address names none, so an archive that spells out :443 does not match a
    // feed that leaves the port out.
    return isDecimal(item.version) && item.archive.isValid() && item.archive.scheme() == QLatin1String("https")
        && item.archive.host() == feed.host() && item.archive.port() == feed.port()
        && item.archive.userInfo().isEmpty() && item.length > 0
        && item.signature.size() == edSignatureLength;
}

UpdateItem readItem(QXmlStreamReader &reader)
{
    UpdateItem item;
    // The loop ends at the item's closing tag, so each branch must consume its element to the end;
    // otherwise the next call would descend into that element. readElementText() raises a reader
    // error on nested elements, which makes parse() refuse the whole feed.
    while (reader.readNextStartElement()) {
        const bool ours = reader.namespaceUri() == UpdateFeed::xmlNamespace;
        const QStringView name = reader.name();
        if (ours && name == u"version") {
            item.version = reader.readElementText();
        } else if (ours && name == u"shortVersionString") {
            item.shortVersion = reader.readElementText();
        } else if (ours && name == u"minimumSystemVersion") {
            item.minimumSystemVersion = reader.readElementText();
        } else if (ours && name == u"maximumSystemVersion") {
            item.maximumSystemVersion = reader.readElementText();
        } else if (ours && name == u"channel") {
            item.channel = reader.readElementText();
        } else if (!ours && name == u"enclosure") {
            const QXmlStreamAttributes attributes = reader.attributes();
            item.archive = QUrl(attributes.value(QLatin1String("url")).toString(), QUrl::StrictMode);
            bool ok = false;
            item.length = attributes.value(QLatin1String("length")).toLongLong(&ok);
            // A length of 0 marks the item as unusable, as does the empty signature left when the
            // Base64 cannot be decoded.
            if (!ok) {
                item.length = 0;
            }
            const std::optional<QByteArray> signature = StrictBase64::decode(
                attributes.value(QString(UpdateFeed::xmlNamespace), QLatin1String("edSignature")).toLatin1());
            item.signature = signature.value_or(QByteArray());
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    return item;
}

} // namespace

namespace UpdateFeed {

std::optional<QList<UpdateItem>> parse(const QByteArray &document, const QUrl &feed)
{
    QXmlStreamReader reader(document);
    // Entities from a document type are not expanded.
    QList<UpdateItem> items;
    if (!reader.readNextStartElement() || reader.name() != u"rss") {
        return std::nullopt;
    }
    while (reader.readNextStartElement()) {
        if (reader.name() != u"channel") {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() == u"item") {
                const UpdateItem item = readItem(reader);
                // An unusable item is passed over without spoiling the others, and the feed's
                // order is kept because best() prefers the earlier of equal builds.
                if (isUsable(item, feed)) {
                    items.append(item);
                }
            } else {
                reader.skipCurrentElement();
            }
        }
    }
    // The loops stop in the same way at a closing tag and at malformed or truncated XML, so only
    // this test keeps a partial list from being returned. A readable feed without usable items
    // gives an empty list instead.
    if (reader.hasError()) {
        return std::nullopt;
    }
    return items;
}

bool verify(QByteArrayView message, const QByteArray &signature, const QByteArray &publicKey)
{
    // Without the module nothing is taken for signed.
    const UpdateSignature *checker = UpdateSignature::load();
    return checker && checker->verify(message, signature, publicKey);
}

} // namespace UpdateFeed
