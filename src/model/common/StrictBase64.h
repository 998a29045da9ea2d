#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// Standard Base64 read strictly: the RFC 4648 alphabet with "=" padding, on one line. Text from
// outside that is anything else (a line break, a space, a URL-safe letter, missing padding) is
// refused, never repaired.
namespace StrictBase64 {

std::optional<QByteArray> decode(QByteArrayView text);

} // namespace StrictBase64
