#include "model/common/StrictBase64.h"

namespace StrictBase64 {

std::optional<QByteArray> decode(QByteArrayView text)
{
    // Qt accepts a text without its padding; the standard form has it.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        text.toByteArray(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return std::move(result.decoded);
}

} // namespace StrictBase64
