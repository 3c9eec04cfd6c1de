#pragma once
// NODLET_GUARD_SANITIZED: this file is compiled under a sanitizer, whose
// runtime wraps the C library's allocations and waits itself (so the
// allocation guard counts allocations through its hooks, and waits and
// file opens not at all). For C and C++ alike.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NODLET_GUARD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NODLET_GUARD_SANITIZED 1
#endif
#endif
