#pragma once

// NODLET_WIDE_LOOP marks a function whose loops the compiler vectorises, in
// a plain and a 256-bit (AVX2) clone; the processor's own is chosen when the
// program loads. Use it on small, hot block loops (fills, sums, compares)
// whose results do not depend on the width (no reordered floating-point
// sums).
//
// The sanitizers' run times are not ready when load-time resolvers run, so
// their builds keep the one plain, vectorised version. Clang vectorises such
// loops at every optimisation level that runs its loop vectoriser and knows
// no per-function switch for it: it only gets the clones.
#if defined(__clang__)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NODLET_WIDE_LOOP
#else
#define NODLET_WIDE_LOOP [[gnu::target_clones("avx2", "default")]]
#endif
#elif defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define NODLET_WIDE_LOOP [[gnu::optimize("tree-vectorize")]]
#else
#define NODLET_WIDE_LOOP [[gnu::target_clones("avx2", "default"), gnu::optimize("tree-vectorize")]]
#endif

// NODLET_AVX2_FORM marks the AVX2 twin of a block loop whose portable form
// sits beside it, both calling one NODLET_FORM_BODY; the DSP settings choose
// between them (DSPInfo::useAVX2Forms). AVX2 without FMA: no product is fused
// into an addition, and no sum is reordered, so both forms give the same
// bits. The portable form stays as the program is built, so the program
// runs on any x86-64.
#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
#define NODLET_AVX2_FORM [[gnu::target("avx2")]]
#else
#define NODLET_AVX2_FORM [[gnu::target("avx2"), gnu::optimize("tree-vectorize")]]
#endif
#define NODLET_HAS_AVX2_FORMS 1
#else
#define NODLET_AVX2_FORM
#define NODLET_HAS_AVX2_FORMS 0
#endif
#define NODLET_FORM_BODY [[gnu::always_inline]] inline

namespace tarvik {

// Whether this processor and its system run AVX2 code (asked once, when the
// program loads). The settings' choice never takes an AVX2 form without it.
inline bool processorRunsAVX2()
{
#if NODLET_HAS_AVX2_FORMS
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace tarvik
