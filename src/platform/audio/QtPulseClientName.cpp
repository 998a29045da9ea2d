// The name under which Qt Multimedia's sounds reach the sound server.
//
// Qt 6.4 names each of its PulseAudio connections "QtPulseAudio:<pid>" and offers no way to name
// them otherwise. Mixers then show Halvorn's sounds under that name, and the server's stream
// memory, which keys a stream by its application's id or name, meets a new name at every start
// and forgets the level the user gave them. PulseAudio's PULSE_PROP_OVERRIDE would rename them,
// but it is read from the environment, which every program started from the dock inherits.
//
// So each module that links Qt Multimedia defines the one libpulse function Qt makes its
// connections with. A module is loaded with its libraries in a scope of their own, in which the
// module comes before libpulse: Qt Multimedia's calls come here, whichever module loaded it
// first, and nothing outside the modules' scopes does.

#include "platform/audio/PulseClientName.h"

#include <QtGlobal>
#include <cstring>
#include <pulse/context.h>
#include <pulse/proplist.h>

namespace {

constexpr const char *qtConnectionPrefix = "QtPulseAudio:";

} // namespace

pa_context *newHalvornPulseContext(pa_mainloop_api *api)
{
    pa_proplist *properties = pa_proplist_new();
    // The program's identifier and its desktop entry's icon, as the desktop knows them.
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "com.brackenfold.Halvorn");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "halvorn");
    pa_context *context = pa_context_new_with_proplist(api, "Halvorn", properties);
    pa_proplist_free(properties);
    return context;
}

extern "C" Q_DECL_EXPORT pa_context *pa_context_new(pa_mainloop_api *api, const char *name)
{
    if (!name || std::strncmp(name, qtConnectionPrefix, std::strlen(qtConnectionPrefix)) != 0) {
        return pa_context_new_with_proplist(api, name, nullptr);
    }
    return newHalvornPulseContext(api);
}
