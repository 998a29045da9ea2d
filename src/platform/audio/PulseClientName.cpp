#include "platform/audio/PulseClientName.h"

#include <pulse/context.h>
#include <pulse/proplist.h>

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
