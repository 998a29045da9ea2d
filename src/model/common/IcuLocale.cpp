/*
 * Bridges Qt and ICU: a QLocale becomes an ICU locale id, and an ICU number format writes a double
 * into a QString.
 */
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
    // An id that fills the buffer without its closing zero is only a warning to ICU, so U_FAILURE
    // alone would let it through. In all these cases Qt's own name, such as de_DE, is used.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) {
        return locale.name().toLatin1();
    }
    return QByteArray(id, length);
}

QString icuFormatted(const UNumberFormat *format, double value)
{
    if (!format) {
        return {};
    }
    // Most numbers fit the first guess; a longer one (1e300 has about four hundred characters
    // with its separators) is asked for again with the length ICU gave.
    QString text(64, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = unum_formatDouble(format, value, reinterpret_cast<UChar *>(text.data()),
                                                 int32_t(text.size()), nullptr, &status);
        // On overflow ICU reports the length it needs: a text of 401 characters fails at 64 and
        // fits on the second attempt.
        if (status == U_BUFFER_OVERFLOW_ERROR && length > text.size()) {
            text.resize(length);
            continue;
        }
        if (U_FAILURE(status) || length <= 0 || length > text.size()) {
            return {};
        }
        text.truncate(length);
        return text;
    }
    return {};
}
