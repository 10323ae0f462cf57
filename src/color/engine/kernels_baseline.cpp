// SPDX-License-Identifier: GPL-3.0-or-later
// The kernels for the baseline x86-64 instruction set (and any other
// processor), built with the library's flags alone: the build type's
// optimisation and -ffp-contract=off, none of the AVX2 files' own.
#define QUORVANT_KERNEL_NAMESPACE kernels_baseline
#include "color/engine/kernels.inc"
