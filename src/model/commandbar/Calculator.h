#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// The command bar's arithmetic: whether a typed text is a calculation, its value, and the value
// as shown and copied. Anything that is not a clean, finite calculation is none, never an error.
namespace Calculator {

// Nesting deeper than this (parentheses, signs, powers) is no calculation: the parser recurses,
// and a typed or pasted text must not run the main thread out of stack.
inline constexpr int deepestNesting = 256;

// The value of a text of numbers ("." as the point, no grouping, no exponent) with + - * / %
// (modulo, or percent after an operand) ^ (right-associative) and parentheses; blanks at the
// ends and spaces inside are allowed. None unless the text holds both a number character and
// an operator, parses whole and gives a finite value.
std::optional<double> evaluate(const QString &text);

// The value in the user's locale for numbers: grouped, whole values without fraction below
// 10^15, others with at most ten fraction digits, rounded half to even; a value that rounds to
// zero without a minus sign, the largest values grouped as any other.
QString format(double value);
// The same in the given locale.
QString format(double value, const QLocale &locale);

} // namespace Calculator
