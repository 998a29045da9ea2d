/*
 * Keeps the sentence also as UTF-8, which what() points into.
 */
#include "model/DomainError.h"

DomainError::DomainError(const QString &sentence)
    : m_message(sentence)
    , m_utf8(sentence.toUtf8())
{
}
