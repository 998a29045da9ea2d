#pragma once

struct pa_context;
struct pa_mainloop_api;

// A new connection to the sound server under the program's own name, identifier and icon, so
// that mixers show its sounds as Halvorn's and the server remembers their level between runs.
pa_context *newHalvornPulseContext(pa_mainloop_api *api);
