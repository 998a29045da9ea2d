#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(halvornTrace)

// Trace notes, written only when the program was started with --trace: to the "halvorn.trace"
// logging category and as "[trace] <message>" lines on standard error.
namespace Trace {

bool enabled();
// Called once by the process entry with the arguments.
void setEnabled(bool on);

void write(const QString &message);

// The message is built only when tracing is on.
template<typename Message>
void note(Message &&message)
{
    if (enabled()) {
        write(message());
    }
}

} // namespace Trace
