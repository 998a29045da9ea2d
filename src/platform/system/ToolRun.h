#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

// Runs a desktop tool with an argument list (never through a shell) and waits for it without
// blocking. Throws DomainError starting with `failure` when the tool is missing, takes too
// long or ends with an error; what it printed on its error output goes to the log.
QCoro::Task<> runTool(QString program, QStringList arguments, QString failure);
