/*
 * Turns standard input into one signal per line that holds a JSON object, driven by the event
 * loop, and writes objects to standard output as lines. End of input, a failed read or write, and
 * an overlong unfinished line all lead to close(), which signals once and stops both directions.
 */
#include "services/usage/webhelper/HelperChannel.h"

#include <QJsonDocument>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The dock's requests are a few dozen bytes; a longer line is no request of the dock's.
constexpr qsizetype channelLineLimit = 64 * 1024;

} // namespace

HelperChannel::HelperChannel(QObject *parent)
    : QObject(parent)
    , m_input(STDIN_FILENO, QSocketNotifier::Read)
{
    // A dock that went away must not kill the helper mid-write: the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    connect(&m_input, &QSocketNotifier::activated, this, &HelperChannel::readInput);
}

void HelperChannel::send(const QJsonObject &message)
{
    if (m_closed) {
        return;
    }
    const QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
    qsizetype written = 0;
    // A write may take only part of the line; the next round goes on from there.
    while (written < line.size()) {
        const ssize_t result = ::write(STDOUT_FILENO, line.constData() + written, line.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            close();
            return;
        }
        written += result;
    }
}

void HelperChannel::readInput()
{
    char chunk[4096];
    for (;;) {
        const ssize_t result = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (result <= 0) {
            close();
            return;
        }
        m_buffer.append(chunk, result);
    }
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject()) {
            Q_EMIT received(document.object());
        }
        // A receiver may have answered through send(), whose failed write closes the channel; the
        // lines left are then dropped.
        if (m_closed) {
            return;
        }
    }
    // Measured after whole lines are taken out, so only an unfinished line counts.
    if (m_buffer.size() > channelLineLimit) {
        close();
    }
}

void HelperChannel::close()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    // At end of input the descriptor stays readable, so an enabled notifier would fire again and
    // again.
    m_input.setEnabled(false);
    Q_EMIT closed();
}
