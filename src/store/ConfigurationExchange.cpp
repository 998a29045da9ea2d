#include "store/ConfigurationExchange.h"

#include "model/common/DomainError.h"
#include "platform/FilePicker.h"
#include "store/ConfigurationTransfer.h"

#include <QPointer>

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
    const QPointer<ConfigurationExchange> self(this);
    m_picker->pick(request, [self](const QStringList &paths) {
        if (!self || paths.isEmpty()) {
            return;
        }
        DockConfiguration imported;
        try {
            imported = ConfigurationTransfer::read(paths.first());
        } catch (const DomainError &failure) {
            Q_EMIT self->failed(failure.message());
            return;
        }
        Q_EMIT self->imported(imported);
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
    const QPointer<ConfigurationExchange> self(this);
    m_picker->pick(request, [self](const QStringList &paths) {
        if (!self || paths.isEmpty()) {
            return;
        }
        try {
            ConfigurationTransfer::write(self->m_configuration, paths.first());
        } catch (const DomainError &failure) {
            Q_EMIT self->failed(failure.message());
        }
    });
}
