#pragma once

class QObject;

// Qt Multimedia waits for the sound server on the thread that calls it: its first use connects
// to the server, and starting a stream waits for the server to set it up. libpulse gives up on
// a server that does not answer only after 30 s, and a stream's start may wait longer. So each
// module that uses it (voice memos, the microphone level) makes such calls on a thread of its
// own, which lives until the program quits, and a server that hangs never holds the main thread.
// Each call counts as work under way for the program's quitting (BlockingPool::Worker), which
// ends the process without tearing down the media framework when a call still waits. Qt's audio
// back end, first reached on one of these threads, also handles the server's news on that
// thread's event loop, which a thread that ends would leave unhandled.
namespace MediaThread {

// An object living on the thread, to queue calls to; the thread starts on the first call.
QObject *context();

} // namespace MediaThread
