#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The base of every error the user may read: one finished sentence, which is also its
// description. File, service and validation errors derive from it.
class DomainError : public std::exception
{
public:
    static DomainError invalid(const QString &sentence) { return DomainError(sentence); }

    explicit DomainError(const QString &sentence);

    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The text as a finished sentence: a full stop is added unless it ends in one already.
QString endSentence(const QString &text);
