#include "store/WidgetTransfer.h"

#include "model/common/DomainError.h"
#include "model/common/JsonReader.h"
#include "model/common/StrictBase64.h"
#include "model/configuration/DockConfiguration.h"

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

DockWidget decode(const QString &text, Origin origin)
{
    if (!text.startsWith(prefix)) {
        throw invalidTransfer();
    }
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > maximumBytes) {
        throw invalidTransfer();
    }

    const std::optional<QByteArray> bytes = StrictBase64::decode(QByteArrayView(utf8).sliced(prefix.size()));
    if (!bytes) {
        throw invalidTransfer();
    }

    const DockWidget widget = DockWidget::fromJson(JsonReader::parseObject(*bytes));

    return ReceivedWidget::received(DockConfiguration::validateWidget(widget), origin);
}

QString encode(const DockWidget &widget)
{
    const QByteArray json = QJsonDocument(widget.toJson()).toJson(QJsonDocument::Compact);
    return prefix + QString::fromLatin1(json.toBase64());
}

} // namespace WidgetTransfer
