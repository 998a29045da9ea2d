#pragma once

#include <QString>
#include <type_traits>

// Trace notes, written only when the program was started with --trace: once to the system log
// (identifier "com.brackenfold.Halvorn", each note marked "trace") and once to standard error as
// "[trace] <message>".
namespace Trace {

bool enabled();
// Called once by the process entry with the arguments.
void setEnabled(bool on);

void write(const QString &message);

// The message is built only when tracing is on. It must come as a QString: a string builder
// that a lambda returns refers to the lambda's temporaries, which are gone once it returns.
template<typename Message>
void note(Message &&message)
{
    static_assert(std::is_same_v<std::invoke_result_t<Message &>, QString>,
                  "a trace note's callable returns QString (write '-> QString' on a lambda)");
    if (enabled()) {
        write(message());
    }
}

} // namespace Trace
