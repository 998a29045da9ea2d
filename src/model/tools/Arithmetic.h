#pragma once

#include <QString>
#include <QStringList>

// The calculator's expression evaluator: decimal numbers with "." as the point, + - * /, unary
// signs and parentheses (× ÷ − read as * / -). Whitespace anywhere is dropped first. Made from
// one text and used up by one evaluation.
class Arithmetic
{
public:
    // The longest expression, in characters after whitespace is dropped.
    static constexpr qsizetype longest = 500;

    explicit Arithmetic(const QString &text);

    // The value of the whole text; throws DomainError with one of five sentences.
    double evaluate();

private:
    double expression();
    double term();
    double factor();
    bool atEnd() const { return m_position >= m_characters.size(); }
    bool at(QStringView character) const;

    // One entry per grapheme cluster.
    QStringList m_characters;
    qsizetype m_position = 0;
};
