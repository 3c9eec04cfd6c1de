#pragma once

namespace tarvik::bench {

// A workload's plain loops are built twice: for the baseline instruction set
// the programs are built for, and for x86-64-v3 (AVX2, without contraction
// into fused multiply-adds, so both builds give the same samples). The
// second is the reference on machines that run it.
inline bool machineRunsNativeLoops() { return __builtin_cpu_supports("x86-64-v3") > 0; }

} // namespace tarvik::bench
