#include "store/WidgetTransfer.h"

#include "model/common/DomainError.h"
#include "model/common/HttpsAddress.h"
#include "model/common/JsonReader.h"
#include "model/configuration/DockConfiguration.h"
#include "model/configuration/WidgetOption.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

constexpr QLatin1StringView prefix("halvorn-widget:");
constexpr qsizetype maximumBytes = 65'535;

DomainError invalidTransfer()
{
    return DomainError::invalid(QStringLiteral("Invalid widget transfer."));
}

bool isLocalReader(const QString &mode)
{
    return mode == ConnectionMode::codexLocal || mode == ConnectionMode::perplexitySession
        || mode == ConnectionMode::geminiHistory || mode == ConnectionMode::claudeActivity;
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

    return received(DockConfiguration::validateWidget(widget), origin);
}

QString encode(const DockWidget &widget)
{
    const QByteArray json = QJsonDocument(widget.toJson()).toJson(QJsonDocument::Compact);
    return prefix + QString::fromLatin1(json.toBase64());
}

DockWidget received(DockWidget widget, Origin origin)
{
    QMap<QString, QString> &options = widget.options;
    options.remove(WidgetOption::codexExecutable);
    options.remove(WidgetOption::historyDirectory);
    options.remove(WidgetOption::claudeSettings);
    options.remove(WidgetOption::claudeHookExecutable);
    options.remove(WidgetOption::steps);
    options.remove(WidgetOption::paths);
    if (origin != Origin::library) {
        options.remove(WidgetOption::path);
    }
    for (const QLatin1StringView key : { WidgetOption::endpoint, WidgetOption::dashboard }) {
        const auto found = options.constFind(key);
        if (found != options.cend() && !HttpsAddress::secure(*found)) {
            options.remove(key);
        }
    }
    if (isLocalReader(options.value(WidgetOption::connectionMode))) {
        options.remove(WidgetOption::connectionMode);
    }
    return widget;
}

} // namespace WidgetTransfer
