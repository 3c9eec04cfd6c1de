/*
 * Converts a header between the two byte orders in place, field by field; a second call undoes the
 * first.
 */
#include "files/pvoc/PVOCHeader.h"

#include <cstring>

namespace tarvik {

namespace {

template <class Field>
void swapField(Field& field)
{
    static_assert(sizeof(Field) == 4);
    // The bytes pass through an integer, so a float field is swapped as plain bits and not as a
    // number.
    uint32_t bits;
    std::memcpy(&bits, &field, 4);
    bits = __builtin_bswap32(bits);
    std::memcpy(&field, &bits, 4);
}

} // namespace

void swapPVOCHeader(PVOCHeader& header)
{
    swapField(header.magic);
    swapField(header.headerBytes);
    swapField(header.dataBytes);
    swapField(header.dataFormat);
    swapField(header.sampleRate);
    swapField(header.channels);
    swapField(header.frameSize);
    swapField(header.frameIncrement);
    swapField(header.frameBytes);
    swapField(header.frameFormat);
    swapField(header.minFrequency);
    swapField(header.maxFrequency);
    swapField(header.frequencyFormat);
}

} // namespace tarvik
