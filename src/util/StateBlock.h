#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvik {

// Binary module state kept inside a patch (plug-in chunks, sequences, presets
// embedded in a patch): the bytes are zlib-compressed, the compressed bytes
// base64-encoded, and the text is stored with the uncompressed size and the
// checksum (sum of the compressed bytes as signed 8-bit values). The element
// and attribute names are the user's; this class only does the coding.
//
// Writers: StateBlock::encode, then store text, uncompressedSize and checksum
// (and compressedSize where the format has it). Readers: fill a StateBlock
// with what the patch holds (leave checksum or compressedSize empty when the
// format has none), call decode and apply the bytes only on Result::Ok; any
// other result is a damaged block, which the caller logs with its own line
// (naming the module) while the module keeps its current state.
//
// Plain value type; reentrant, any thread (not a real-time one: it allocates).
class StateBlock {
public:
    enum class Result {
        Ok,
        Empty,             // nothing to store, or no text/size stored: skip the block
        SizeOutOfBounds,   // a size beyond kMaxUncompressedSize or beyond what the text can hold
        LengthMismatch,    // the text does not decode to the stored compressed size
        ChecksumMismatch,  // the decoded bytes do not sum to the stored checksum
        SizeMismatch,      // the bytes do not inflate to exactly the stored size
        Damaged,           // zlib refused the data
        OutOfMemory,
    };

    // Largest state a block may hold, in either direction.
    static constexpr uint64_t kMaxUncompressedSize = uint64_t(256) << 20;

    std::string text;
    uint64_t uncompressedSize = 0;
    std::optional<uint64_t> compressedSize;
    std::optional<int64_t> checksum;

    // Compresses and encodes size bytes into block, filling every field.
    // Empty for size 0 (writers then store no block); the block is untouched
    // on any result other than Ok.
    static Result encode(const void* data, uint64_t size, StateBlock& block);

    // Checks and expands the block into out (replaced; left empty on failure).
    // The stored sizes are bounded before anything is allocated.
    Result decode(std::vector<uint8_t>& out) const;
    Result decode(std::string& out) const;

    // Older patches hold the state as plain base64 without compression: the
    // same checks apply, without uncompressedSize and the inflation.
    Result decodeUncompressed(std::vector<uint8_t>& out) const;

    // A short English text for a result, for the caller's error line.
    static const char* describe(Result result);

private:
    template <typename Bytes>
    Result decodeInto(Bytes& out) const;
    Result decodeText(std::vector<uint8_t>& raw) const;
};

} // namespace tarvik
