// The kernels for the baseline x86-64 instruction set (and any other
// processor).
#define QUORVANT_KERNEL_NAMESPACE kernels_baseline
#define QUORVANT_VECTOR_BLOCKS 0
#include "color/engine/kernels.inc"
