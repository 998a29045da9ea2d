#pragma once

#include <QString>
#include <QStringList>

// The codec of a workflow widget's "steps" option: one step per line.
namespace Workflow {

// Splits at line feeds, trims spaces and tabs, drops empty lines.
QStringList steps(const QString &text);
// Trims each step, drops empty ones, joins with single line feeds.
QString encode(const QStringList &steps);

} // namespace Workflow
