// Compiled once per build of the plain loops (bench/CMakeLists.txt), with
// NODLET_PLAIN_LOOPS naming this build's entry. Everything it calls is
// inlined into it, so each build runs code of its own flags only.
#include "W2Limit.h"

namespace tarvik::w2 {

__attribute__((flatten)) void NODLET_PLAIN_LOOPS(Limit& limit, uint64_t blocks)
{
    for (uint64_t b = 0; b < blocks; ++b)
        limit.runBlock();
}

} // namespace tarvik::w2
