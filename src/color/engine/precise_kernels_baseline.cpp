// SPDX-License-Identifier: GPL-3.0-or-later
// The precise form's loops for the baseline instruction set.
#define QUORVANT_PRECISE_NAMESPACE precise_baseline
#include "color/engine/precise_kernels.inc"
