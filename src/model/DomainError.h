#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's user-facing error: one finished sentence, which is also its description.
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
