/*
 * Gives the same notice on every call, whatever the state, and leaves a requested check without
 * any effect.
 */
#include "updates/UpdateController.h"

UpdateController::UpdateController(std::function<void()> prepareForReplacement, QObject *parent)
    : QObject(parent)
    , m_prepareForReplacement(std::move(prepareForReplacement))
{
}

std::optional<QString> UpdateController::notice() const
{
    return QStringLiteral("Updates are installed through your system's package manager.");
}

void UpdateController::check() { }
