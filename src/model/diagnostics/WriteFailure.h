#pragma once

#include <QString>

// Why a file of the diagnostic modes or the exported summary could not be written where it was
// to go.
namespace WriteFailure {

// The reason for the system's error number `error`, as a clause for the user to end a sentence
// with, without its full stop: never the system's own error text.
QString because(int error);

} // namespace WriteFailure
