/*
 * Cuts received packet bytes into pieces without copying: every result is a pointer into the
 * caller's buffer, so that buffer must outlive its use. A bundle's content goes through repeated
 * calls of Elements::next, and an element that is a message can go through splitMessage.
 */
#include "osc/packet/OSCPacket.h"

#include <cstring>

namespace tarvik {

bool OSCPacket::isBundle(const uint8_t* data, size_t length)
{
    return data && length >= 8 && std::memcmp(data, "#bundle", 8) == 0;
}

bool OSCPacket::Elements::next(const uint8_t*& element, size_t& size)
{
    while (offset_ < length_) {
        if (length_ - offset_ < 4)
            return false;
        const uint8_t* p = data_ + offset_;
        const int32_t declared = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 |
                                                      static_cast<uint32_t>(p[1]) << 16 |
                                                      static_cast<uint32_t>(p[2]) << 8 | p[3]);
        // The first test left at least 4 bytes, so this cannot wrap below zero, and the size is
        // compared with it before offset_ moves; offset_ thus stays within length_.
        const size_t remaining = length_ - offset_ - 4;
        if (declared < 0 || declared % 4 != 0 || static_cast<size_t>(declared) > remaining) {
            offset_ = length_;
            return false;
        }
        offset_ += 4 + static_cast<size_t>(declared);
        if (declared == 0)
            continue;
        element = p + 4;
        size = static_cast<size_t>(declared);
        return true;
    }
    return false;
}

bool OSCPacket::splitMessage(const uint8_t* data, size_t length, const char*& address,
                             const uint8_t*& arguments, size_t& argumentLength)
{
    if (!data || length == 0)
        return false;
    const void* nul = std::memchr(data, 0, length);
    if (!nul)
        return false;
    const size_t characters = static_cast<const uint8_t*>(nul) - data;
    // Three characters and their NUL fill 4 bytes, while four need 8: (4 + 4) & ~3.
    const size_t padded = (characters + 4) & ~static_cast<size_t>(3);
    if (padded > length)
        return false;
    for (size_t i = characters; i < padded; ++i)
        if (data[i] != 0)
            return false;
    address = reinterpret_cast<const char*>(data);
    arguments = data + padded;
    argumentLength = length - padded;
    return true;
}

} // namespace tarvik
