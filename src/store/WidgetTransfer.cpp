/*
 * Turns a widget into a single piece of text and back. Decoding checks the prefix, then the size,
 * then the Base64, and only then parses the JSON and validates the record. A step that fails
 * throws, so the caller gets a whole widget or none.
 */
#include "store/WidgetTransfer.h"

#include "model/common/DomainError.h"
#include "model/common/JsonReader.h"
#include "model/common/JsonWriter.h"
#include "model/common/StrictBase64.h"
#include "model/configuration/DockConfiguration.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView prefix("halvorn-widget:");
constexpr qsizetype maximumBytes = 65'535;

DomainError invalidTransfer()
{
    return DomainError::invalid(QStringLiteral("Invalid widget transfer."));
}

} // namespace

namespace WidgetTransfer {

DockWidget decode(const QString &text, Origin origin)
{
    if (!text.startsWith(prefix)) {
        throw invalidTransfer();
    }
    const QByteArray utf8 = text.toUtf8();
    // The limit counts the prefix too: 65,535 bytes pass, 65,536 do not.
    if (utf8.size() > maximumBytes) {
        throw invalidTransfer();
    }

    // The prefix is ASCII, so its 15 characters are also 15 bytes and the slice starts exactly at
    // the payload.
    const std::optional<QByteArray> bytes = StrictBase64::decode(QByteArrayView(utf8).sliced(prefix.size()));
    if (!bytes) {
        throw invalidTransfer();
    }

    const DockWidget widget = DockWidget::fromJson(JsonReader::parseObject(*bytes));

    return ReceivedWidget::received(DockConfiguration::validateWidget(widget), origin);
}

QString encode(const DockWidget &widget)
{
    // The record's keys in its own order, compact, "/" escaped and other text as UTF-8: the form
    // every writer of this text gives it.
    JsonWriter::Stream out;
    // Gives one "key":"value" pair. The stream is taken twice because the colon goes between two
    // separately escaped strings.
    const auto member = [&out](const QString &key, const QString &text) -> QByteArray {
        out.string(key);
        const QByteArray name = out.take();
        out.string(text);
        return name + ':' + out.take();
    };
    QByteArray json = '{' + member(u"id"_s, JsonReader::uuidText(widget.id)) + ','
        + member(u"kind"_s, widget.kind) + ',' + member(u"title"_s, widget.title) + R"(,"options":{)";
    // The comma goes before each option but the first, so a widget without options gives
    // "options":{}.
    for (auto option = widget.options.cbegin(); option != widget.options.cend(); ++option) {
        if (option != widget.options.cbegin()) {
            json += ',';
        }
        json += member(option.key(), option.value());
    }
    json += "}}";
    return prefix + QString::fromLatin1(json.toBase64());
}

} // namespace WidgetTransfer
