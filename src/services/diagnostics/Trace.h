#pragma once

#include <QString>

// Trace notes, written only when the program was started with --trace: once to the system log
// (identifier "com.brackenfold.Halvorn", each note marked "trace") and once to standard error as
// "[trace] <message>".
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
