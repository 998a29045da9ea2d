#pragma once

#include <QString>

// What the user reads when a file of theirs could not be written: a sentence that names what
// was being saved and, where the error number tells, why and what to do; never the system's
// own error text.
namespace SavingFailure {

// `subject` begins the sentence ("Your clipboard history"); `folder` is where it was written.
QString sentence(const QString &subject, const QString &folder, int error);

} // namespace SavingFailure
