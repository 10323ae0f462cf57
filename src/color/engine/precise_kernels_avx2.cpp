// SPDX-License-Identifier: GPL-3.0-or-later
// The precise form's loops compiled for AVX2 (with -O3, never -mfma: a fused
// multiply-add would give other bits than the baseline build); chosen when
// the processor reports AVX2 (or a test forces the path).
#define QUORVANT_PRECISE_NAMESPACE precise_avx2
#include "color/engine/precise_kernels.inc"
