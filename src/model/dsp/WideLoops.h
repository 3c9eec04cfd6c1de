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
