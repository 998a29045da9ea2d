#include "model/common/IcuLocale.h"

#include <unicode/uloc.h>

QByteArray icuLocaleId(const QLocale &locale)
{
    if (locale.language() == QLocale::C) {
        return QByteArrayLiteral("en_US_POSIX");
    }
    const QByteArray tag = locale.bcp47Name().toLatin1();
    char id[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_forLanguageTag(tag.constData(), id, sizeof id, nullptr, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) {
        return locale.name().toLatin1();
    }
    return QByteArray(id, length);
}
