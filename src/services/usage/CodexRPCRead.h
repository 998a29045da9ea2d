#pragma once

#include "services/connection/RemoteValue.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <qcoro/qcorotask.h>

class Cancellation;
class CodexChild;

// Reads the rate limits of the account signed in to the Codex tool: starts the tool's app
// server as a child process, speaks JSON-RPC lines with it over its standard input and output
// (initialize, initialized, account/rateLimits/read) and decodes the answer. Nothing is kept
// between reads; each read runs a child of its own.
class CodexRPCRead
{
public:
    static constexpr std::chrono::seconds readTimeout { 25 };
    // Bytes read from the child and not yet taken as lines: one unfinished line and one chunk.
    static constexpr qsizetype pendingLimit = 2'000'000;
    static constexpr qsizetype chunkSize = 8192;

    CodexRPCRead();
    ~CodexRPCRead();

    CodexRPCRead(const CodexRPCRead &) = delete;
    CodexRPCRead &operator=(const CodexRPCRead &) = delete;

    // The value of a Codex widget whose tool is at `path`. The child runs on a thread of its own,
    // never one of a shared pool, since it may block for the whole time-out; the caller only
    // waits. A cancellation ends the read at once with TaskCancelled and stops the child.
    static QCoro::Task<RemoteValue> read(QString path, std::shared_ptr<Cancellation> cancellation = {});

    // Blocks: runs the tool at `path` and returns the `result` of its rate-limit answer as it
    // came (null included). Throws DomainError with the sentence the widget shows, or
    // TaskCancelled once cancel() was called. The child is stopped and reaped before it returns.
    QJsonValue run(const QString &path, std::chrono::milliseconds timeout);

    // From any thread: the running read ends at its next step, and one not yet started never
    // starts the tool.
    void cancel();
    bool isCancelled() const;

private:
    QJsonValue exchange(const QString &path, std::chrono::milliseconds timeout, CodexChild &child);
    // The result when the line is the rate-limit answer; writes the follow-up after the first
    // answer to the initialize request.
    std::optional<QJsonValue> handle(const QByteArray &line, CodexChild &child);

    mutable std::mutex m_lock;
    bool m_cancelled = false;
    bool m_followed = false;
    // Wakes the waiting read at once when it is cancelled.
    int m_wake = -1;
};
