#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Processor temperatures in degrees Celsius, read from the kernel's hardware monitors under
// "/sys": written into out from its first slot, at most max of them, and the count returned.
// The processor's own monitors (coretemp, k10temp, zenpower) come first, package readings
// before core readings; only when none of them answers are the processor's thermal zones
// read. Readings that are not finite or lie outside -40 to 150 are skipped. Slots from the
// count on are left as they were. Returns 0 for a null out, a max of 0, or no reading.
// Allocates nothing and keeps no state, so any thread may call it.
uint32_t hv_smc_temperatures(double *out, uint32_t max);

// The same over another root folder holding "class/hwmon" and "class/thermal".
uint32_t hv_smc_temperatures_at(const char *root, double *out, uint32_t max);

#ifdef __cplusplus
}
#endif
