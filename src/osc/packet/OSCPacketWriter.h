#pragma once
#include "osc/packet/OSCSendArgument.h"
#include "osc/packet/OSCTimeTag.h"

#include <cstddef>
#include <cstdint>

namespace tarvik {

// Writes one outgoing OSC packet into a caller-owned byte buffer: a single
// message, or bundles (nested up to 31 deep) holding messages. The packet is
// the bytes from the buffer's start to size(). Nothing is ever written past
// the buffer: a part that does not fit is refused and leaves the writer as
// it was before that part. Size fields are first written as placeholders
// (0xBBBBBBBB for a message, 0xAAAAAAAA for a nested bundle) and get the
// real size when their element closes.
//
// Allocates nothing and holds no lock; one writer belongs to one thread at a
// time.
class OSCPacketWriter {
public:
    static constexpr int kMaxDepth = 31;
    static constexpr size_t kMaxArguments = 206;

    enum State : int32_t { Empty = 0, SingleMessage = 1, InBundle = 2, MessageOpen = 3, Finished = 4 };

    OSCPacketWriter(uint8_t* buffer, size_t size);

    // Opens a bundle (at the top, or inside the open one); false when refused.
    bool beginBundle(OSCTimeTag timeTag);
    // Closes the innermost bundle; closing the outermost finishes the packet.
    bool closeBundle();

    const uint8_t* data() const { return buffer_; }
    size_t size() const { return position_; }
    size_t capacity() const { return capacity_; }
    int32_t state() const { return state_; }
    int depth() const { return depth_; }

private:
    friend bool writeOSCMessage(OSCPacketWriter& writer, const char* address,
                                const OSCSendArgument* arguments, size_t count);

    bool tagsPending() const;
    void patchSize(size_t field);
    bool room(size_t bytes) const { return capacity_ - position_ >= bytes; }
    void putWord(uint32_t word);
    // The text, its NUL and the padding to a whole word.
    void putString(const char* text, size_t length);

    uint8_t* buffer_;
    size_t capacity_;
    size_t position_ = 0;
    int32_t state_ = Empty;
    size_t messageSizeField_ = 0;
    size_t bundleSizeFields_[kMaxDepth + 1] = {};
    int depth_ = 0;
    // Index of the next unwritten tag of the open message, or -1.
    ptrdiff_t tagCursor_ = -1;
    bool firstUntyped_ = false;
};

// Writes one message with its type-tag string and arguments (at most 206).
// On an empty writer the packet is that message alone. False when the message
// was refused or not every argument fitted (those that fitted stay written).
bool writeOSCMessage(OSCPacketWriter& writer, const char* address, const OSCSendArgument* arguments,
                     size_t count);

// Padded length of an OSC string of n characters: n + 1 rounded up to 4.
constexpr size_t oscPaddedLength(size_t n) { return (n + 4) & ~static_cast<size_t>(3); }

} // namespace tarvik
