#pragma once

#include <QString>

class IoError;

// What a failed file operation means to the user, from its error number, in place of the
// system's own text ("No such file or directory"), which is not a sentence.
namespace FileFailure {

// A clause without a capital or a full stop, for a sentence that names what could not be done:
// "its folder does not exist", "the disk is full".
QString reason(int code);
// The clause of a failure thrown by the file writers: a PosixError's number, otherwise a general
// clause.
QString reason(const IoError &failure);
// The clause as a sentence of its own: "The disk is full."
QString sentence(int code);
QString sentence(const IoError &failure);

} // namespace FileFailure
