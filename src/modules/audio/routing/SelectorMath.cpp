/*
 * Formats a pin name printf-style into a 31-byte buffer; vsnprintf cuts longer text and still
 * terminates it.
 */
#include "modules/audio/routing/SelectorMath.h"

#include <cstdarg>
#include <cstdio>

namespace tarvik {

std::string SelectorMath::pinName(const char* format, ...)
{
    char buffer[31];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

} // namespace tarvik
