#pragma once

// NODLET_WIDE_LOOP marks a function whose loops the compiler vectorises, in
// a plain and a 256-bit (AVX2) clone; the processor's own is chosen when the
// program loads. Use it on small, hot block loops (fills, sums, compares)
// whose results do not depend on the width (no reordered floating-point
// sums).
//
// The sanitizers' run times are not ready when load-time resolvers run, so
// their builds keep the one plain, vectorised version.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define NODLET_WIDE_LOOP [[gnu::optimize("tree-vectorize")]]
#else
#define NODLET_WIDE_LOOP [[gnu::target_clones("avx2", "default"), gnu::optimize("tree-vectorize")]]
#endif
