/*
 * Builds the request for a new short link from form text, reads the stored key, sends the request
 * and checks the answer. `create` takes what `connected` and `body` return, so both run before it,
 * and it ends by passing the answer through `response`. A refusal is thrown at the step that finds
 * the problem, so bad form text never reaches the network. Nothing is kept between calls except
 * two compiled patterns.
 */
#include "services/direct/DubLinkCreation.h"

#include "model/common/DomainError.h"
#include "model/configuration/WidgetOption.h"
#include "services/connection/OAuthTokens.h"
#include "services/connection/ProviderData.h"
#include "services/direct/DirectCall.h"
#include "services/direct/DirectProvider.h"

#include <QRegularExpression>

namespace DubLinkCreation {

namespace {

// White space and line breaks at both ends, as pasted into the form.
QString trimmedField(const QString &text)
{
    return text.trimmed();
}

DomainError dubRefusal(const char *sentence)
{
    return DomainError::invalid(QString::fromUtf8(sentence));
}

bool dubHttpsLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // The scheme as written: QUrl would lower-case "HTTPS".
    return text.startsWith(QLatin1String("https:")) && url.isValid() && url.scheme() == QLatin1String("https")
        && !url.host().isEmpty() && url.userName().isEmpty() && url.password().isEmpty();
}

} // namespace

QJsonObject body(const QString &destination, const QString &domain, const QString &key)
{
    const QString target = trimmedField(destination);
    const DomainError destinationRefusal
        = dubRefusal("Enter a complete HTTP or HTTPS destination without embedded credentials.");
    // The cap counts UTF-8 bytes, not characters: "é" takes two. Exactly 8192 bytes still pass.
    if (target.toUtf8().size() > destinationByteCap) {
        throw destinationRefusal;
    }
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An empty field fails here too, because an empty QUrl is not valid.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || url.host().isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty()) {
        throw destinationRefusal;
    }
    QJsonObject result { { QStringLiteral("url"), QString::fromUtf8(url.toEncoded()) } };

    // Anchored so that the whole text must match; otherwise "go.example.com/x" would pass on its
    // first part.
    static const QRegularExpression domainForm(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9.-]+")));
    const QString host = trimmedField(domain);
    if (!host.isEmpty()) {
        if (host.size() > domainCap || !domainForm.match(host).hasMatch()) {
            throw dubRefusal("Enter a short-link domain without a path or scheme.");
        }
        result.insert(QStringLiteral("domain"), host);
    }
    static const QRegularExpression keyForm(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_/-]+")));
    const QString path = trimmedField(key);
    // A blank key, like a blank domain, is left out of the object rather than sent as an empty
    // string.
    if (!path.isEmpty()) {
        if (path.size() > keyCap || !keyForm.match(path).hasMatch()) {
            throw dubRefusal("Use letters, digits, dashes, underscores or slashes in the custom key.");
        }
        result.insert(QStringLiteral("key"), path);
    }
    return result;
}

QUrl response(const QJsonValue &answer)
{
    // toObject() gives an empty object for any other type, so this lookup may come before the
    // isObject() test.
    const QJsonValue link = answer.toObject().value(QLatin1String("shortLink"));
    if (!answer.isObject() || !link.isString() || !dubHttpsLink(link.toString())) {
        throw dubRefusal("Dub did not return a valid short link. Check your Dub links before trying again.");
    }
    return QUrl(link.toString(), QUrl::StrictMode);
}

DockWidget connected(const DockWidget &widget, const DirectHosts &hosts)
{
    const DockWidget ready = DirectProvider(DirectProvider::dub).configured(widget, hosts);
    // The saved endpoint must equal the one `configured` gives, so a widget saved with a different
    // address is refused before its key is read.
    if (widget.options.value(WidgetOption::endpoint) != ready.options.value(WidgetOption::endpoint)
        || widget.options.value(WidgetOption::connectionMode) != QLatin1String("native")) {
        throw dubRefusal("Connect your Dub account first.");
    }
    return ready;
}

// The parameters are taken by value because the coroutine can suspend and outlive the caller's own
// objects.
QCoro::Task<QUrl> create(DockWidget connected, QJsonObject body, DirectContext context)
{
    // Through the holder every reader asks: a browser sign-in saved for another service is
    // refused there rather than sent to Dub as a key.
    std::optional<QString> key;
    if (context.keychain) {
        OAuthTokens &tokens = context.tokens ? *context.tokens : OAuthTokens::shared();
        QCoro::Task<std::optional<QString>> reading = tokens.token(connected, *context.keychain);
        key = co_await reading;
    }
    // Without a keychain no lookup is made, and the missing key ends here as well.
    if (!key || key->isEmpty()) {
        throw dubRefusal("Add your Dub API key in Connection Settings.");
    }
    const QUrl links = ProviderData::url(connected.options.value(WidgetOption::endpoint), {});
    // The context is moved only now, after its keychain and tokens have served the lookup.
    QCoro::Task<QJsonValue> call = DirectCall::json(links, key, std::move(body), {}, std::move(context));
    co_return response(co_await call);
}

} // namespace DubLinkCreation
