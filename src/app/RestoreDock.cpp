#include "app/RestoreDock.h"

#include "model/common/AtomicFile.h"
#include "model/common/DataPaths.h"
#include "services/handover/DockHandOver.h"
#include "services/handover/DockPreferences.h"
#include "services/handover/NativeDockState.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <exception>

int restoreDockAndExit(const std::optional<QString> &directory, const QString &dataFolder,
                       DockPreferenceAccess &preferences, QTextStream &out)
{
    const QString folder = QDir::cleanPath(QFileInfo(directory.value_or(dataFolder)).absoluteFilePath());
    std::optional<NativeDockState> state;
    if (QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(DataPaths::dockRecoveryFileName))) {
        state.emplace(folder, preferences);
        try {
            // Throws whenever the saved values are not back, an unusable file included.
            state->restore();
            out << "Restored the desktop dock settings saved before Halvorn changed them." << Qt::endl;
            return 0;
        } catch (const IoError &error) {
            // The saved values are back and only their file stayed: a reset now would wipe them.
            out << "Restored the desktop dock settings saved before Halvorn changed them." << Qt::endl;
            out << error.message() << Qt::endl;
            return 0;
        } catch (const std::exception &error) {
            out << "Saved settings could not be replayed: " << QString::fromUtf8(error.what()) << Qt::endl;
        }
    }
    if (preferences.backend() == QLatin1String(DockPreferences::backendName) || !preferences.dockRuns()) {
        // Nothing of the desktop's to reset: say so, as the menu's item does.
        out << DockHandOver::noDesktopDockSentence() << Qt::endl;
        if (state) {
            state->setAsideInvalidFile();
        }
        return 0;
    }
    if (NativeDockState::resetToSystemDefaults(preferences)) {
        out << "No saved settings were available. The desktop dock has been reset to system defaults."
            << Qt::endl;
        // A file that can never be replayed would block every later hand-over.
        if (state) {
            state->setAsideInvalidFile();
        }
    } else {
        out << "The desktop dock preferences could not be changed. Try again from within your desktop "
               "session."
            << Qt::endl;
    }
    return 0;
}
