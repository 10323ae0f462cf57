// The same kernels compiled for AVX2 (this file alone gets -mavx2, never
// -mfma: a fused multiply-add would skip a rounding the model makes). Only
// called when the processor reports AVX2.
#define QUORVANT_KERNEL_NAMESPACE kernels_avx2
#include "color/engine/kernels.inc"
