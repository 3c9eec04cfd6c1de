#pragma once
#include <cstdint>

namespace tarvik {

// Whether the calling thread may wait and allocate. Code that serves every
// thread (posting to a queue, say) asks it to choose between a lock-free
// bounded path and an unbounded one. A thread that may wait says so itself
// when it starts; every other thread is taken as real-time, the careful
// answer.
//
// Threads: each thread sets and reads its own role.
class ThreadRole {
public:
    enum Role : uint8_t { RealTime = 0, Background = 1 };

    static void setCurrent(Role role);
    static Role current();
};

} // namespace tarvik
