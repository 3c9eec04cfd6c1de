/*
 * Keeps the parts of a channel message and joins them into bytes.
 */
#include "files/midi/Pmds_simple.h"

namespace tarvik {

Pmds_simple::Pmds_simple(uint32_t channel_, uint32_t kind_, uint32_t data1_, uint32_t data2_)
    : channel(channel_), kind(kind_), data1(data1_), data2(data2_)
{
}

void Pmds_simple::getBytes(uint8_t& status, uint8_t& byte1, uint8_t& byte2) const
{
    // Nothing is masked, so channel must be 0..15.
    status = uint8_t(channel | kind);
    byte1 = uint8_t(data1 & 0xFF);
    byte2 = uint8_t(data2 & 0xFF);
}

} // namespace tarvik
