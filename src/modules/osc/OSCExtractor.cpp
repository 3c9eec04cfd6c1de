/*
 * Reduces an OSC message to its numbers, which readRecord hands to the base class as an array and
 * a count.
 */
#include "modules/osc/OSCExtractor.h"

namespace tarvik {

OSCExtractor::OSCExtractor(uint32_t n, int32_t discrete) : OSCExtractorBase(n, discrete, kMaxSize)
{
    declare(oscShapeTypeId(kTypeIds, {n_, discrete_ ? 1 : 0}, "com.tarvik.OSCExtractor"), "OSC Extractor")
        .removeFlags(FlagRandomize);
}

OSCExtractor::~OSCExtractor()
{
    stopListening();
}

void OSCExtractor::readRecord(const std::vector<OSCArgument>& args, double* values, int32_t& count)
{
    const uint32_t width = n_;
    uint32_t taken = 0;
    // With n_ at 4, the arguments 3, "a" and 0.5 give the values 3 and 0.5 and a count of 2.
    // Entries past the count are not written, and numbers beyond n_ are dropped.
    for (const OSCArgument& a : args) {
        if (taken == width)
            break;
        if (a.type == OSCArgument::Int)
            values[taken++] = a.intValue;
        else if (a.type == OSCArgument::Float)
            values[taken++] = a.floatValue;
    }
    count = static_cast<int32_t>(taken);
}

} // namespace tarvik
