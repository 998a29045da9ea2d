#pragma once

class QObject;

// Some of the voice module's work may wait on something outside the program for long: the look
// for a microphone waits for the sound server (libpulse gives up on one that does not answer
// only after 30 s), and a memo is opened from a disk that may be slow. Such work runs on a thread
// of its own, which lives until the program quits, so the main thread never waits for it. Each
// call counts as work under way for the program's quitting (BlockingPool::Worker), which ends the
// process without waiting for good when a call still waits.
namespace MediaThread {

// An object living on the thread, to queue calls to; the thread starts on the first call.
QObject *context();

} // namespace MediaThread
