#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "util/Log.h"

// Stops the run with the failed condition and its place when a target's
// invariant does not hold; libFuzzer then keeps the input as a crash.
#define NODLET_FUZZ_CHECK(condition)                                                         \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)

namespace tarvik::fuzz {

// Splits a fuzz input into leading lines and the rest, so that seed inputs
// stay readable text: the first lines carry a target's small fields (sizes,
// choices), the rest is the text under test.
class FuzzLines {
public:
    FuzzLines(const uint8_t* data, size_t size)
        : rest_(reinterpret_cast<const char*>(data), size)
    {
    }

    // The text up to the next LF (not included), or all that is left.
    std::string_view line()
    {
        const size_t end = rest_.find('\n');
        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return line;
    }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// Drops the program's log lines: parsers log every refusal, and a run makes
// millions. Call from LLVMFuzzerInitialize.
inline void quietLog()
{
    Log::setSink([](Log::Level, const std::string&) {}, true);
}

} // namespace tarvik::fuzz
