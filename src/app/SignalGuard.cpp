#include "app/SignalGuard.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Made once and kept open for the life of the process: a handler that runs while a guard goes
// away must never write to a descriptor that has been closed and perhaps reused.
int signalPipe[2] = { -1, -1 };
// The flag the guard in place raises; the handler may only store to it.
std::atomic<std::atomic<bool> *> raisedFlag { nullptr };
static_assert(std::atomic<bool>::is_always_lock_free && decltype(raisedFlag)::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

constexpr int guarded[] = { SIGTERM, SIGINT, SIGHUP };

extern "C" void forwardSignal(int number)
{
    // Only async-signal-safe calls here.
    if (std::atomic<bool> *const raised = raisedFlag.load()) {
        raised->store(true);
    }
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

bool makePipe()
{
    if (signalPipe[0] >= 0) {
        return true;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return false;
    }
    for (const int end : signalPipe) {
        ::fcntl(end, F_SETFL, O_NONBLOCK);
    }
    return true;
}

} // namespace

SignalGuard::SignalGuard(std::atomic<bool> *raised, QObject *parent)
    : QObject(parent)
{
    if (!makePipe()) {
        return;
    }
    raisedFlag = raised;
    // A signal left over from an earlier guard is not this one's to report.
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) { }
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalGuard::readSignal);

    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : guarded) {
        ::sigaction(number, &action, nullptr);
    }
    // Writing to a child that went away must not end the process.
    ::signal(SIGPIPE, SIG_IGN);
}

SignalGuard::~SignalGuard()
{
    if (!m_notifier) {
        return;
    }
    // The guard goes with the delegate, while the process is taking itself down: a signal from
    // now on asks for what is already happening.
    for (const int number : guarded) {
        ::signal(number, SIG_IGN);
    }
    raisedFlag = nullptr;
}

void SignalGuard::readSignal()
{
    unsigned char byte = 0;
    if (::read(signalPipe[0], &byte, 1) == 1) {
        Q_EMIT received(byte);
    }
}
