#include "store/ConfigurationTransfer.h"

#include "model/common/AtomicFile.h"
#include "model/common/BoundedFile.h"
#include "model/common/DomainError.h"
#include "model/configuration/Persistence.h"
#include "store/WidgetTransfer.h"

namespace ConfigurationTransfer {

DockConfiguration read(const QString &path)
{
    const BoundedFile::Result file = BoundedFile::read(path, DockConfiguration::maximumFileBytes);
    if (!file) {
        throw DomainError(QStringLiteral("The configuration could not be read: ")
                          + BoundedFile::reason(file, QStringLiteral("that file")) + u'.');
    }
    try {
        DockConfiguration imported = DockConfiguration::fromJson(file.bytes);
        imported.validate();
        // A file from elsewhere is no more trusted than a dropped widget.
        for (DockProfile &profile : imported.profiles) {
            for (DockWidget &widget : profile.widgets) {
                widget = WidgetTransfer::received(std::move(widget), WidgetTransfer::Origin::outside);
            }
        }
        return imported;
    } catch (const DomainError &) {
        throw;
    } catch (const std::exception &failure) {
        throw DomainError(QString::fromUtf8(failure.what()));
    }
}

void write(DockConfiguration configuration, const QString &path)
{
    configuration.clipboard.clear();
    QByteArray bytes;
    try {
        bytes = Persistence::encode(std::move(configuration));
    } catch (const DomainError &) {
        throw;
    } catch (const std::exception &failure) {
        throw DomainError(QString::fromUtf8(failure.what()));
    }
    try {
        AtomicFile::write(path, bytes);
    } catch (const IoError &failure) {
        throw DomainError(QStringLiteral("The configuration could not be exported: ")
                          + endSentence(failure.message()));
    }
}

} // namespace ConfigurationTransfer
