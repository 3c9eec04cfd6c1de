#pragma once
#include "platform/vst3/PVst3Base.h"

#include <cstddef>
#include <string>

namespace tarvik::vst3 {

// UTF-16 text of the interface (String128 and other TChar buffers) to and
// from the program's UTF-8 strings. Reading stops at a zero or at the
// buffer's end, whichever comes first, so an unterminated buffer from a
// plug-in is never read past; an unpaired surrogate becomes "?". Writing
// always terminates within the destination.
//
// Threads: reentrant.
class PVst3Text {
public:
    static std::string toUtf8(const TChar* text, size_t capacity);
    template <size_t N>
    static std::string toUtf8(const TChar (&text)[N])
    {
        return toUtf8(text, N);
    }
    static std::u16string toUtf16(const std::string& text);
    // Copies at most capacity - 1 units and a terminating zero; returns the
    // units copied.
    static size_t copy(const std::string& text, TChar* to, size_t capacity);
    // The 8-bit text of a fixed char buffer from a plug-in, ending at its
    // first zero or at the buffer's end.
    static std::string fromFixed(const char* text, size_t capacity);
};

} // namespace tarvik::vst3
