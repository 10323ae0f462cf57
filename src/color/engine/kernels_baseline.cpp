// The kernels for the baseline x86-64 instruction set (and any other
// processor).
#define QUORVANT_KERNEL_NAMESPACE kernels_baseline
#include "color/engine/kernels.inc"
