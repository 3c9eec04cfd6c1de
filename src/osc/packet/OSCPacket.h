#pragma once
#include <cstddef>
#include <cstdint>

namespace tarvik {

// The cutting rules of received OSC packets: what is a bundle, how its
// elements follow each other, and where a message's address and argument part
// lie. Broken parts are reported as false and the caller drops them. Reads
// only inside the given bytes; any thread, no state.
class OSCPacket {
public:
    static constexpr size_t kBundleHeader = 16;

    // At least 8 bytes starting with "#bundle" and its NUL.
    static bool isBundle(const uint8_t* data, size_t length);

    // Walks the elements of a bundle's content (the bytes after its 16-byte
    // header). next gives the following element; false at the end or at the
    // first broken size (a negative size, one not a multiple of 4 or past the
    // end), which drops the rest. Elements of size 0 are passed over.
    class Elements {
    public:
        Elements(const uint8_t* data, size_t length) : data_(data), length_(length) {}
        bool next(const uint8_t*& element, size_t& size);

    private:
        const uint8_t* data_;
        size_t length_;
        size_t offset_ = 0;
    };

    // A message: the address runs to the first NUL, which must lie inside
    // with its NUL padding; the argument part is the rest (maybe empty).
    static bool splitMessage(const uint8_t* data, size_t length, const char*& address,
                             const uint8_t*& arguments, size_t& argumentLength);
};

} // namespace tarvik
