/*
 * Finds switches and their values by searching the stored argument list from index 1.
 */
#include "app/CommandLine.h"

CommandLine::CommandLine(QStringList arguments)
    : m_arguments(std::move(arguments))
{
}

bool CommandLine::has(const QString &name) const
{
    // The program path is never a switch.
    return m_arguments.indexOf(name, 1) >= 1;
}

std::optional<QString> CommandLine::value(const QString &name) const
{
    const qsizetype index = m_arguments.indexOf(name, 1);
    // A switch that comes last has no value: index 1 of 2 arguments gives nothing.
    if (index < 1 || index + 1 >= m_arguments.size()) {
        return std::nullopt;
    }
    return m_arguments.at(index + 1);
}
