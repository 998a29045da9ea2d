/*
 * Moves a whole configuration between the program and a file the user picks. Both directions send
 * a request to the picker and go on in its callback once paths arrive, leaving the file work to
 * ConfigurationTransfer. An import reads on a pool thread and brings its outcome back through a
 * future watcher, so the signals are emitted on this object's own thread; an export writes
 * directly in the callback. An imported configuration is only passed on in the signal, not applied
 * here.
 */
#include "store/ConfigurationExchange.h"

#include "model/common/BackgroundPool.h"
#include "model/common/DomainError.h"
#include "platform/FilePicker.h"
#include "store/ConfigurationTransfer.h"
#include "store/StoreLog.h"

#include <QFutureWatcher>
#include <QPointer>
#include <variant>

ConfigurationExchange::ConfigurationExchange(const DockConfiguration &configuration, FilePicker *picker,
                                             QObject *parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_picker(picker)
{
}

void ConfigurationExchange::importConfiguration()
{
    if (!m_picker) {
        return;
    }
    FilePicker::Request request;
    request.mimeTypes = { QStringLiteral("application/json") };
    // The panel can answer after this object is gone; the pointer is null by then and the callback
    // returns before touching it.
    const QPointer<ConfigurationExchange> self(this);
    m_picker->pick(request, [self](const QStringList &paths) {
        if (!self || paths.isEmpty()) {
            return;
        }
        // Read and checked off the main thread: whatever was chosen, the windows stay live.
        using Outcome = std::variant<DockConfiguration, QString>;
        // A child of this object: if the object goes during a read, the watcher and its connection
        // go too, and the outcome is dropped.
        auto *reading = new QFutureWatcher<Outcome>(self);
        connect(reading, &QFutureWatcherBase::finished, self, [self, reading] {
            reading->deleteLater();
            const Outcome outcome = reading->result();
            if (const auto *failure = std::get_if<QString>(&outcome)) {
                Q_EMIT self->failed(*failure);
            } else {
                Q_EMIT self->imported(std::get<DockConfiguration>(outcome));
            }
        });
        reading->setFuture(BackgroundPool::run([path = paths.first()]() -> Outcome {
            try {
                return ConfigurationTransfer::read(path);
            } catch (const DomainError &failure) {
                // Its sentence is fit to show as it stands; other exceptions are logged and
                // replaced by a general one.
                return failure.message();
            } catch (const std::exception &failure) {
                qCWarning(lcStore) << "A configuration could not be imported:" << failure.what();
                return QStringLiteral("The configuration could not be read. Try again.");
            }
        }));
    });
}

void ConfigurationExchange::exportConfiguration()
{
    if (!m_picker) {
        return;
    }
    FilePicker::Request request;
    request.mimeTypes = { QStringLiteral("application/json") };
    request.save = true;
    request.suggestedName = QString::fromLatin1(ConfigurationTransfer::suggestedName);
    request.title = QStringLiteral("Export Configuration");
    const QPointer<ConfigurationExchange> self(this);
    m_picker->pick(request, [self](const QStringList &paths) {
        if (!self || paths.isEmpty()) {
            return;
        }
        try {
            // Passed by value, so the clipboard history is cleared from a copy and stays in the
            // store's own configuration.
            ConfigurationTransfer::write(self->m_configuration, paths.first());
        } catch (const DomainError &failure) {
            Q_EMIT self->failed(failure.message());
        }
    });
}
