/*
 * Builds a packet front to back in the caller's buffer, storing every number big-endian. A nested
 * element starts with a size field that can only be filled in once the element ends, so the next
 * message, beginBundle or closeBundle patches the message before it, and closeBundle patches its
 * own bundle. The buffer itself holds the expected type tags: while tagCursor_ points at one that
 * is not NUL, arguments are still owed, and all three calls refuse.
 */
#include "osc/packet/OSCPacketWriter.h"

#include <cstring>

namespace tarvik {

namespace {

constexpr uint32_t kMessagePlaceholder = 0xBBBBBBBB;
constexpr uint32_t kBundlePlaceholder = 0xAAAAAAAA;
constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};

char tagFor(int32_t kind)
{
    switch (kind) {
    case OSCSendArgument::Float:
        return 'f';
    case OSCSendArgument::String:
        return 's';
    // Int, Int2 and any unlisted kind go out as an int32 taken from intValue.
    default:
        return 'i';
    }
}

} // namespace

// A null buffer counts as capacity 0, so room refuses every part and the null is never written
// through.
OSCPacketWriter::OSCPacketWriter(uint8_t* buffer, size_t size) : buffer_(buffer), capacity_(buffer ? size : 0)
{
}

bool OSCPacketWriter::tagsPending() const
{
    return tagCursor_ >= 0 && buffer_[tagCursor_] != '\0';
}

void OSCPacketWriter::putWord(uint32_t word)
{
    buffer_[position_] = static_cast<uint8_t>(word >> 24);
    buffer_[position_ + 1] = static_cast<uint8_t>(word >> 16);
    buffer_[position_ + 2] = static_cast<uint8_t>(word >> 8);
    buffer_[position_ + 3] = static_cast<uint8_t>(word);
    position_ += 4;
}

void OSCPacketWriter::putString(const char* text, size_t length)
{
    const size_t padded = oscPaddedLength(length);
    std::memcpy(buffer_ + position_, text, length);
    std::memset(buffer_ + position_ + length, 0, padded - length);
    position_ += padded;
}

void OSCPacketWriter::patchSize(size_t field)
{
    // A size leaves out its own 4 bytes: with the field at 16 and position_ at 32, it is 32 - 20 =
    // 12.
    const uint32_t size = static_cast<uint32_t>(position_ - (field + 4));
    buffer_[field] = static_cast<uint8_t>(size >> 24);
    buffer_[field + 1] = static_cast<uint8_t>(size >> 16);
    buffer_[field + 2] = static_cast<uint8_t>(size >> 8);
    buffer_[field + 3] = static_cast<uint8_t>(size);
}

bool OSCPacketWriter::beginBundle(OSCTimeTag timeTag)
{
    if (state_ == SingleMessage || state_ == Finished || depth_ >= kMaxDepth || tagsPending())
        return false;
    // A nested bundle needs 4 bytes more for its size field; the outermost has none. The room test
    // comes before the patch below so that a refusal changes nothing.
    const size_t need = state_ == Empty ? 16 : 20;
    if (!room(need))
        return false;
    if (state_ == MessageOpen)
        patchSize(messageSizeField_);
    if (state_ != Empty) {
        // Slots run up to kMaxDepth, indexed by the depth the new bundle will have; the outermost
        // bundle leaves slot 1 unused.
        bundleSizeFields_[depth_ + 1] = position_;
        putWord(kBundlePlaceholder);
    }
    std::memcpy(buffer_ + position_, kBundleTag, sizeof kBundleTag);
    position_ += sizeof kBundleTag;
    putWord(timeTag.seconds);
    putWord(timeTag.fraction);
    ++depth_;
    state_ = InBundle;
    firstUntyped_ = false;
    tagCursor_ = -1;
    return true;
}

bool OSCPacketWriter::closeBundle()
{
    if (depth_ == 0 || tagsPending())
        return false;
    if (state_ == MessageOpen)
        patchSize(messageSizeField_);
    if (depth_ > 1) {
        patchSize(bundleSizeFields_[depth_]);
        --depth_;
        state_ = InBundle;
    } else {
        depth_ = 0;
        state_ = Finished;
    }
    tagCursor_ = -1;
    firstUntyped_ = false;
    return true;
}

bool writeOSCMessage(OSCPacketWriter& w, const char* address, const OSCSendArgument* arguments, size_t count)
{
    if (!address || count > OSCPacketWriter::kMaxArguments || (count > 0 && !arguments))
        return false;
    if (w.state_ == OSCPacketWriter::SingleMessage || w.state_ == OSCPacketWriter::Finished || w.tagsPending())
        return false;

    const bool inBundle = w.state_ == OSCPacketWriter::InBundle || w.state_ == OSCPacketWriter::MessageOpen;
    const size_t addressLength = std::strlen(address);
    if (!w.room(oscPaddedLength(addressLength) + (inBundle ? 4 : 0)))
        return false;
    if (inBundle) {
        if (w.state_ == OSCPacketWriter::MessageOpen)
            w.patchSize(w.messageSizeField_);
        w.messageSizeField_ = w.position_;
        w.putWord(kMessagePlaceholder);
        w.state_ = OSCPacketWriter::MessageOpen;
    } else {
        w.state_ = OSCPacketWriter::SingleMessage;
    }
    w.putString(address, addressLength);

    char tags[OSCPacketWriter::kMaxArguments + 2];
    tags[0] = ',';
    for (size_t i = 0; i < count; ++i)
        tags[i + 1] = tagFor(arguments[i].kind);
    tags[count + 1] = '\0';
    if (w.room(oscPaddedLength(count + 1))) {
        // Skips the comma to the first tag. For an int and a float the string is ",if", and after
        // both arguments the cursor rests on its NUL, which tagsPending reads as complete.
        w.tagCursor_ = static_cast<ptrdiff_t>(w.position_ + 1);
        w.putString(tags, count + 1);
        w.firstUntyped_ = false;
    } else {
        w.tagCursor_ = -1;
        w.firstUntyped_ = true;
    }

    for (size_t i = 0; i < count; ++i) {
        const OSCSendArgument& a = arguments[i];
        const char tag = tagFor(a.kind);
        if (w.tagCursor_ >= 0 && w.buffer_[w.tagCursor_] != static_cast<uint8_t>(tag))
            return false;
        if (tag == 's') {
            const char* text = a.text ? a.text : "";
            const size_t length = std::strlen(text);
            // Without a type-tag string a leading comma would read as one.
            const bool guard = w.firstUntyped_ && text[0] == ',';
            if (!w.room(oscPaddedLength(length + (guard ? 1 : 0))))
                return false;
            if (guard) {
                // The text ",x" goes out as ",,x": the added comma counts in the padded length,
                // here 3 characters in 4 bytes.
                const size_t start = w.position_;
                w.buffer_[start] = ',';
                std::memcpy(w.buffer_ + start + 1, text, length);
                const size_t padded = oscPaddedLength(length + 1);
                std::memset(w.buffer_ + start + 1 + length, 0, padded - length - 1);
                w.position_ += padded;
            } else {
                w.putString(text, length);
            }
        } else {
            if (!w.room(4))
                return false;
            // The float's bits are copied unchanged, so 1.0f becomes 0x3F800000 and leaves as the
            // bytes 3F 80 00 00.
            uint32_t word;
            if (tag == 'f')
                std::memcpy(&word, &a.floatValue, 4);
            else
                word = static_cast<uint32_t>(a.intValue);
            w.putWord(word);
        }
        // Moves on only after the argument is written, so one that did not fit leaves its tag
        // pending.
        if (w.tagCursor_ >= 0)
            ++w.tagCursor_;
        w.firstUntyped_ = false;
    }
    return true;
}

} // namespace tarvik
