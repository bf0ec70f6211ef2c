/* Where the reference RNNoise module's traps end (defined in reference_rnnoise.cpp). */
#ifndef CORVANE_REFERENCE_RNNOISE_TRAP_H
#define CORVANE_REFERENCE_RNNOISE_TRAP_H
#include "wasm-rt.h"
#ifdef __cplusplus
extern "C" {
#endif
WASM_RT_NO_RETURN void corvane_rnnoise_trap(wasm_rt_trap_t code);
#ifdef __cplusplus
}
#endif
#endif
