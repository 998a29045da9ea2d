#include "services/updates/UpdateController.h"

UpdateController::UpdateController(QObject *parent)
    : QObject(parent)
{
}

std::optional<QString> UpdateController::notice() const
{
    return QStringLiteral("Updates are installed through your system's package manager.");
}

void UpdateController::check() { }
