/*
 * Keeps the sentence as text and as UTF-8 bytes, because what() returns a pointer that has to stay
 * valid as long as the error.
 */
#include "model/common/DomainError.h"

DomainError::DomainError(const QString &sentence)
    : m_message(sentence)
    , m_utf8(sentence.toUtf8())
{
}

QString endSentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char('!'))
        || trimmed.endsWith(QLatin1Char('?')) || trimmed.endsWith(QChar(0x2026))) {
        return trimmed;
    }
    return trimmed + QLatin1Char('.');
}
