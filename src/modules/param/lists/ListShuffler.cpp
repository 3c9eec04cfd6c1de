/*
 * Shuffles a list in place, front to back, drawing each swap distance by rejection. The mutex is
 * held for the whole pass, since drawLocked relies on its caller for it, so concurrent shuffles
 * cannot mix their draws.
 */
#include "modules/param/lists/ListShuffler.h"

#include <mutex>
#include <random>

namespace tarvik {

namespace {

std::mutex& shufflerMutex()
{
    static std::mutex m;
    return m;
}

std::mt19937& shufflerGenerator()
{
    static std::mt19937 g(5489u);
    return g;
}

uint32_t drawLocked(uint32_t k)
{
    // Fills in the bits below the top one: k = 5 gives mask 7, so 6 and 7 are redrawn and 0..5
    // stay equally likely.
    uint32_t mask = k;
    mask |= mask >> 1;
    mask |= mask >> 2;
    mask |= mask >> 4;
    mask |= mask >> 8;
    mask |= mask >> 16;
    for (;;) {
        const uint32_t r = static_cast<uint32_t>(shufflerGenerator()()) & mask;
        if (r <= k)
            return r;
    }
}

} // namespace

void ListShuffler::shuffle(std::vector<double>& entries)
{
    const size_t n = entries.size();
    if (n < 2)
        return;
    std::lock_guard<std::mutex> lock(shufflerMutex());
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t j = drawLocked(static_cast<uint32_t>(n - 1 - i));
        if (j != 0)
            std::swap(entries[i], entries[i + j]);
    }
}

void ListShuffler::restartForTests()
{
    std::lock_guard<std::mutex> lock(shufflerMutex());
    shufflerGenerator().seed(5489u);
}

} // namespace tarvik
