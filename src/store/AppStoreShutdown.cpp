/*
 * Stops the store's services, heartbeat, refresh jobs and recording in turn; save() comes last,
 * after cancelPendingSave(), so that configuration changes made by the earlier steps can still be
 * written.
 */
#include "audio/BackgroundSounds.h"
#include "media/MediaService.h"
#include "store/AppStore.h"
#include "store/InstalledApps.h"
#include "system/KeyboardCleaner.h"
#include "windows/WindowService.h"
#include "windows/ZoomMeetingService.h"

void AppStore::shutdown()
{
    m_installedApps->stop();
    // The remembered player stays in the configuration for the next start.
    m_media->disconnect(false);
    m_zoom->disconnect();
    m_sounds->stop();
    m_cleaner->stop();
    m_windows->stopPreviews();
    m_windows->restoreReservations();
    stopHeartbeat();
    cancelJobs();
    stopRecording();
    cancelPendingSave();
    save();
}
