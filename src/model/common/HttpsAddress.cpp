#include "model/common/HttpsAddress.h"

using namespace Qt::StringLiterals;

namespace HttpsAddress {

std::optional<QUrl> secure(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return isSecure(url) ? std::optional(url) : std::nullopt;
}

bool isSecure(const QUrl &url)
{
    // QUrl keeps schemes in small letters, whatever the text said.
    return url.isValid() && url.scheme() == "https"_L1 && !url.host().isEmpty() && url.userName().isEmpty()
        && url.password().isEmpty();
}

} // namespace HttpsAddress
