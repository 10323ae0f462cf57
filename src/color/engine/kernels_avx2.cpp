// SPDX-License-Identifier: GPL-3.0-or-later
// The same kernels compiled for AVX2: on x86-64 this file gets -mavx2 with
// -O3 and -fno-trapping-math, never -mfma (a fused multiply-add would skip a
// rounding the model makes). Chosen when the processor reports AVX2 (or a
// test forces the path); other processors build it with the library's flags
// alone, a second copy of the baseline kernels.
#define QUORVANT_KERNEL_NAMESPACE kernels_avx2
#include "color/engine/kernels.inc"
