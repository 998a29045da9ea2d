/*
 * Passes requests for the desktop dock one at a time to a worker on its own thread and takes the
 * answers back on this object's thread. apply(), retry() and restore() put a request at the end of
 * m_queue; next() posts the front one to the worker, and the reply returns through answered(),
 * which updates the state, emits the signals and calls next() again. m_running is set while a
 * request, or the first reading of the recovery file, is out, so the queue is held until its reply
 * is in. finish() goes past the queue and blocks for its result instead.
 */
#include "services/handover/DockHandOver.h"

#include "services/ServicesLog.h"
#include "services/handover/DockPreferences.h"
#include "services/handover/NativeDockState.h"

#include <QThread>
#include <algorithm>
#include <exception>
#include <future>

// The hand-over's state, made, used and destroyed on the worker thread.
class DockHandOver::Worker : public QObject
{
public:
    Worker(QString folder, DockPreferenceAccess &preferences)
        : m_folder(std::move(folder))
        , m_preferences(preferences)
    {
    }

    // Reads the recovery file, replaying a crashed run's.
    Answer start()
    {
        // Made here and not in the constructor, which still runs on the creating thread.
        m_state.emplace(m_folder, m_preferences);
        return answer({});
    }

    Answer run(const Request &request)
    {
        // A std::exception turns into the answer's failure text, so a reply still goes back and
        // m_running is cleared.
        std::optional<QString> failure;
        try {
            if (request.layout) {
                m_state->apply(*request.layout);
            } else {
                m_state->restore();
            }
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
            // What the service was given may land once it answers again.
            if (m_state->preferences().unanswered()) {
                m_state->forgetConfirmation();
            }
        }
        return answer(failure);
    }

private:
    Answer answer(const std::optional<QString> &failure) const
    {
        // `unanswered` is set only together with a failure: a request that succeeded leaves no
        // layout waiting.
        return Answer { m_state->current(), m_state->recoveryError(), failure,
                        m_state->preferences().backend() == QLatin1String(DockPreferences::backendName),
                        failure && m_state->preferences().unanswered() };
    }

    QString m_folder;
    // Not owned: it has to live until ~DockHandOver() has waited for the thread.
    DockPreferenceAccess &m_preferences;
    // Empty until start(), and run() uses it unchecked, so start() has to be posted before the
    // first run().
    std::optional<NativeDockState> m_state;
};

DockHandOver::DockHandOver(const QString &folder, DockPreferenceAccess &preferences, QObject *parent)
    : QObject(parent)
    , m_thread(std::make_unique<QThread>())
    , m_worker(new Worker(folder, preferences))
{
    m_thread->setObjectName(QStringLiteral("Desktop dock hand-over"));
    m_worker->moveToThread(m_thread.get());
    // The worker has no parent, since moveToThread() refuses an object with one; this connection
    // is what frees it.
    connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    // The first reading counts as under way, so an apply() made meanwhile is only queued.
    // m_runningRequest stays empty, as there is no request to compare with.
    m_running = true;
    QMetaObject::invokeMethod(
        m_worker,
        [this, worker = m_worker] {
            const Answer answer = worker->start();
            QMetaObject::invokeMethod(
                this,
                [this, answer] {
                    m_running = false;
                    m_recoveryError = answer.recoveryError;
                    m_current = answer.current;
                    Q_EMIT started();
                    next();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QString DockHandOver::noDesktopDockSentence()
{
    return QStringLiteral("No desktop dock runs in this session, so there was none to restore.");
}

DockHandOver::~DockHandOver()
{
    // The worker's lambdas use `this` and m_worker, so the thread has to end before the members
    // go.
    m_thread->quit();
    m_thread->wait();
}

void DockHandOver::apply(DockLayout layout)
{
    if (m_finished) {
        return;
    }
    // Asked already, or in place. While a layout waits for the settings service, any layout
    // chosen is asked for: the waiting one is tried again at once, and another, also the one in
    // place before, takes its place, so the last choice wins.
    const std::optional<Request> last = !m_queue.empty() ? std::optional(m_queue.back())
        : m_running                                      ? m_runningRequest
                                                         : std::nullopt;
    // A queued or running restore has no layout and equals none, so a layout asked for after it is
    // always queued. With one layout running and a second queued, asking for the second returns
    // here, while asking for the first again replaces the second.
    if (last ? last->layout == layout : !m_waitingFor && m_current == layout) {
        return;
    }
    // The newest layout replaces one still waiting for its turn.
    if (!m_queue.empty() && m_queue.back().layout) {
        // Only the last entry is replaced, so order around a restore is kept: layout, restore,
        // layout stay three entries.
        m_queue.back().layout = layout;
    } else {
        m_queue.push_back(Request { layout });
    }
    next();
}

void DockHandOver::retry()
{
    // With the worker idle and the queue empty, next() takes the retry at once, so apply() never
    // finds one in the queue to overwrite.
    if (m_finished || !m_waitingFor || m_running || !m_queue.empty()) {
        return;
    }
    m_queue.push_back(Request { m_waitingFor, true });
    next();
}

void DockHandOver::restore()
{
    if (m_finished) {
        return;
    }
    // An empty request means restore to run(). Repeated calls are not merged; each gets its own
    // restored().
    m_queue.push_back(Request {});
    next();
}

void DockHandOver::next()
{
    if (m_running || m_queue.empty()) {
        return;
    }
    const Request request = m_queue.front();
    m_queue.pop_front();
    m_running = true;
    m_runningRequest = request;
    QMetaObject::invokeMethod(
        m_worker,
        [this, worker = m_worker, request] {
            const Answer answer = worker->run(request);
            QMetaObject::invokeMethod(
                this, [this, request, answer] { answered(request, answer); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void DockHandOver::answered(const Request &request, const Answer &answer)
{
    m_running = false;
    m_runningRequest.reset();
    m_recoveryError = answer.recoveryError;
    m_current = answer.current;
    if (m_finished) {
        return;
    }
    if (request.layout) {
        // Only the newest layout waits: one asked for since replaces it.
        const bool newest = std::none_of(m_queue.cbegin(), m_queue.cend(),
                                         [](const Request &queued) { return queued.layout.has_value(); });
        // A success or another kind of failure also gives nothing here, which ends an earlier
        // wait. If this layout went unanswered but another is queued, nothing waits until that one
        // is answered.
        const std::optional<DockLayout> waiting
            = answer.unanswered && newest ? request.layout : std::nullopt;
        const bool stillUnanswered = request.retry && answer.unanswered;
        if (waiting != m_waitingFor) {
            // Stored before either signal goes out, so a slot that calls waitingFor() sees this
            // request's outcome.
            m_waitingFor = waiting;
            Q_EMIT waitingChanged();
        }
        if (!stillUnanswered) {
            Q_EMIT applied(*request.layout, answer.failure);
        }
    } else {
        Q_EMIT restored(answer.ownLayer, answer.failure);
    }
    // A slot may have called apply() and so started the next request already; this call then
    // returns at m_running.
    next();
}

std::optional<QString> DockHandOver::finish(std::chrono::milliseconds bound)
{
    if (m_finished) {
        return std::nullopt;
    }
    m_finished = true;
    m_queue.clear();
    // Queued behind the request under way, if any, which the worker finishes first.
    auto promise = std::make_shared<std::promise<Answer>>();
    // The worker's lambda shares the promise, so after a timeout here it can still set its value.
    std::future<Answer> done = promise->get_future();
    // The result comes through the future because this thread blocks below and would not process a
    // posted reply.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, promise] { promise->set_value(worker->run(Request {})); },
        Qt::QueuedConnection);
    // The bound also covers whatever the worker still has to finish first, the reading of the
    // recovery file included.
    if (done.wait_for(bound) != std::future_status::ready) {
        qCWarning(lcHandover)
            << "The desktop dock's settings were not put back in time; the next start puts them back.";
        return QStringLiteral("The desktop dock's settings service did not answer in time. Halvorn puts its "
                              "settings back the next time it starts.");
    }
    const Answer answer = done.get();
    m_recoveryError = answer.recoveryError;
    m_current = answer.current;
    return answer.failure;
}
