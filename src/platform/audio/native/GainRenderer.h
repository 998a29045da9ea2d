#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One buffer of 32-bit float samples: `channels` interleaved channels over `bytes` bytes.
typedef struct hv_audio_buffer
{
    uint32_t channels;
    uint32_t bytes;
    void *data;
} hv_audio_buffer;

// The buffers of one side of an audio cycle; channels are numbered across the buffers in order.
typedef struct hv_buffer_list
{
    uint32_t count;
    hv_audio_buffer *buffers;
} hv_buffer_list;

// A gain that follows its target smoothly over audio cycles. Opaque to callers.
typedef struct hv_gain_state hv_gain_state;

// A new state at target 1, never prepared (no ramp); null when memory cannot be had.
hv_gain_state *hv_gain_create(void);
// Frees a state; null allowed. No render may run on it any more.
void hv_gain_destroy(hv_gain_state *state);
// Sets the gain to reach, clamped to 0...1; the change is ramped. Ignores a null state and a gain
// that is not finite. Safe while another thread renders.
void hv_gain_set(hv_gain_state *state, float gain);
// Starts at `gain` (clamped) and ramps full scale in 5 ms of frames at `rate` Hz. Ignores a null
// state, a gain or rate that is not finite and rates outside 8,000...384,000. Never while rendering.
void hv_gain_prepare(hv_gain_state *state, float gain, double rate);
// Whether a cycle met buffers it could not handle; it stays so. False for a null state.
bool hv_gain_faulted(const hv_gain_state *state);
// One cycle: the first two input channels to the first two output channels at the ramped gain
// (a mono input to both, a mono output gets their mix), the other output channels silent. Buffers
// of an unusable shape give silence and set the fault; no input gives silence only. Real-time
// safe: no allocation, no lock, no system call.
void hv_gain_render(hv_gain_state *state, const hv_buffer_list *input, const hv_buffer_list *output);

#ifdef __cplusplus
}
#endif
