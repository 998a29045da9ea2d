#include "store/WidgetTransfer.h"

#include "model/DockConfiguration.h"
#include "model/DomainError.h"
#include "model/JsonReader.h"

#include <QJsonDocument>

namespace {

constexpr QLatin1StringView prefix("halvorn-widget:");
constexpr qsizetype maximumBytes = 65'535;

DomainError invalidTransfer()
{
    return DomainError::invalid(QStringLiteral("Invalid widget transfer."));
}

} // namespace

namespace WidgetTransfer {

DockWidget decode(const QString &text)
{
    if (!text.startsWith(prefix)) {
        throw invalidTransfer();
    }
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > maximumBytes) {
        throw invalidTransfer();
    }

    // Qt accepts a payload without its "=" padding; the transfer format requires it.
    const QByteArray payload = utf8.sliced(prefix.size());
    if (payload.size() % 4 != 0) {
        throw invalidTransfer();
    }
    const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
        payload, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) {
        throw invalidTransfer();
    }

    const DockWidget widget = DockWidget::fromJson(JsonReader::parseObject(bytes.decoded));

    return DockConfiguration::validateWidget(widget);
}

QString encode(const DockWidget &widget)
{
    const QByteArray json = QJsonDocument(widget.toJson()).toJson(QJsonDocument::Compact);
    return prefix + QString::fromLatin1(json.toBase64());
}

} // namespace WidgetTransfer
