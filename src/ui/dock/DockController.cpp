#include "ui/dock/DockController.h"

#include "store/AppStore.h"

#include <QFileInfo>

DockController::DockController(AppStore &store, DockPreferenceAccess &preferences, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_suppressor(std::make_unique<NativeDockState>(store.paths().configurationFolder(), preferences))
{
    if (const auto &problem = m_suppressor->recoveryError()) {
        m_store.setError(*problem);
    }
}

DockController::~DockController() = default;

void DockController::setMayShow(bool mayShow)
{
    m_mayShow = mayShow;
    refresh();
}

void DockController::refresh()
{
    if (!m_mayShow) {
        return;
    }
    try {
        m_suppressor->apply(m_store.config().layout);
    } catch (const std::exception &failure) {
        m_store.setError(QString::fromUtf8(failure.what()));
    }
}

void DockController::shutdown()
{
    try {
        m_suppressor->restore();
    } catch (const std::exception &failure) {
        m_store.setError(QString::fromUtf8(failure.what()));
    }
}
