/*
 * Converts between a workflow's text and its list of steps. Both directions share trimmedStep()
 * and drop what it leaves empty, so decoding an encoded list gives the same trimmed steps,
 * provided no step contains a line feed.
 */
#include "model/configuration/Workflow.h"

namespace Workflow {

namespace {

// Spaces and tabs only: a carriage return left by a CR LF ending stays in the step.
bool isBlank(QChar c)
{
    // The tab is tested by itself because Unicode classes it as a control character, not as a
    // space separator.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedStep(const QString &step)
{
    qsizetype start = 0;
    qsizetype end = step.size();
    // Both loops stop where start meets end, so a blank line gives an empty string.
    while (start < end && isBlank(step.at(start))) {
        ++start;
    }
    while (end > start && isBlank(step.at(end - 1))) {
        --end;
    }
    return step.mid(start, end - start);
}

} // namespace

QStringList steps(const QString &text)
{
    QStringList result;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString step = trimmedStep(line);
        if (!step.isEmpty()) {
            result.append(step);
        }
    }
    return result;
}

QString encode(const QStringList &stepList)
{
    QStringList kept;
    for (const QString &step : stepList) {
        const QString trimmed = trimmedStep(step);
        if (!trimmed.isEmpty()) {
            kept.append(trimmed);
        }
    }
    return kept.join(QLatin1Char('\n'));
}

} // namespace Workflow
