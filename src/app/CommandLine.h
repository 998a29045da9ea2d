#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The process's arguments. Switches are whole arguments compared exactly, anywhere in the
// list; a switch's value is the argument right after its first occurrence.
class CommandLine
{
public:
    explicit CommandLine(QStringList arguments);

    bool has(const QString &name) const;
    std::optional<QString> value(const QString &name) const;

private:
    QStringList m_arguments;
};
