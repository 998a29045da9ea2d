#pragma once

#include <QObject>
#include <atomic>
#include <exception>

// The error of a task that stopped because it was cancelled. It carries no sentence of its own:
// whoever cancelled the task drops its outcome.
class TaskCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "The task was cancelled."; }
};

// The cancellation of one running task, shared between the one who may cancel it and the task,
// which checks it before each further request and aborts a request in flight. Cancelled on the
// thread it lives on; the task may check it from any thread (a reading on the service thread).
class Cancellation : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isCancelled() const { return m_cancelled; }
    // Marks the task cancelled and tells whoever waits; later calls change nothing.
    void cancel();
    // Throws TaskCancelled once the task has been cancelled.
    void check() const;

Q_SIGNALS:
    void cancelled();

private:
    std::atomic<bool> m_cancelled = false;
};
