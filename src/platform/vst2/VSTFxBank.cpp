/*
 * Turns bank and program files into one checked in-memory image and back. Loading from disk or
 * memory ends in adopt(), which keeps the new bytes only after checkAndConvert() has verified them
 * and put their numeric fields in host order. The accessors compute byte offsets into that image
 * and go through word() and setWord(), which guard its bounds. The two builders assemble a fresh
 * image aside and swap it in last, so a refused build leaves the old one in place. fileImage()
 * reverses the fields again on a copy.
 */
#include "platform/vst2/VSTFxBank.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kChunkMagic = VSTFxBank::kChunkMagic;
constexpr int32_t kProgramMagic = VSTFxBank::kProgramMagic;
constexpr int32_t kBankMagic = VSTFxBank::kBankMagic;
constexpr int64_t kRecordHeader = VSTFxBank::kProgramHeader;
constexpr int64_t kBankHeader = VSTFxBank::kBankHeader;

void reverseWord(uint8_t* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

void reverseWords(uint8_t* p, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        reverseWord(p + 4 * i);
}

int32_t readWord(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool hostIsLittleEndian()
{
    // These bytes spell the magic in file order. A big-endian host reads them as 0x43636E4B, a
    // little-endian one as 0x4B6E6343, and only the latter has to swap.
    const uint8_t bytes[4] = {'C', 'c', 'n', 'K'};
    return readWord(bytes) != kChunkMagic;
}

} // namespace

VSTFxBank::VSTFxBank() : swap(hostIsLittleEndian()) {}

// Delegating first sets the swap flag, which the conversion during loading depends on.
VSTFxBank::VSTFxBank(const char* path) : VSTFxBank()
{
    if (path)
        loadFile(path);
}

VSTFxBank::~VSTFxBank() = default;

// Outside the image, or without one, the answer is 0, so a caller can't tell a missing field from
// a zero one by the value alone.
int32_t VSTFxBank::word(int64_t offset) const
{
    if (!image || offset < 0 || offset + 4 > length)
        return 0;
    return readWord(image.get() + offset);
}

void VSTFxBank::setWord(int64_t offset, int32_t value)
{
    if (image && offset >= 0 && offset + 4 <= length)
        std::memcpy(image.get() + offset, &value, 4);
}

bool VSTFxBank::loadFile(const char* path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        // ftell gives -1 on failure, and the size limit is applied before the allocation. An empty
        // file gets as far as adopt(), which refuses anything under 28 bytes.
        if (size >= 0 && size <= kMaxFileSize && std::fseek(file, 0, SEEK_SET) == 0) {
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
            if (bytes && std::fread(bytes.get(), 1, size_t(size), file) == size_t(size))
                ok = adopt(std::move(bytes), size);
        }
    }
    std::fclose(file);
    return ok;
}

bool VSTFxBank::loadMemory(const void* bytes, int64_t size)
{
    if (!bytes || size < 0 || size > kMaxFileSize)
        return false;
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (!copy)
        return false;
    // The conversion works in place, so it runs on this copy and the caller's block keeps its file
    // order.
    std::memcpy(copy.get(), bytes, size_t(size));
    return adopt(std::move(copy), size);
}

bool VSTFxBank::adopt(std::unique_ptr<uint8_t[]> bytes, int64_t size)
{
    // A failed check may leave the bytes half converted; they are dropped here and the current
    // image is untouched.
    if (!checkAndConvert(bytes.get(), size))
        return false;
    image = std::move(bytes);
    length = int32_t(size);
    const int32_t magic = readWord(image.get() + 8);
    chunk = magic == kProgramChunk || magic == kBankChunk;
    return true;
}

bool VSTFxBank::checkAndConvert(uint8_t* bytes, int64_t size) const
{
    auto toHost = [&](int64_t offset, int64_t words) {
        if (swap)
            reverseWords(bytes + offset, words);
    };
    if (size < 28)
        return false;
    // Seven words cover bytes 0 to 27. A program's name starts at 28 and is text, so it must not
    // be reversed.
    toHost(0, 7);
    if (readWord(bytes) != kChunkMagic || readWord(bytes + 12) > 1)
        return false;
    switch (readWord(bytes + 8)) {
    case kBankChunk:
    case kProgramChunk: {
        const int64_t at = readWord(bytes + 8) == kBankChunk ? kBankHeader : kRecordHeader;
        if (at + 4 > size)
            return false;
        toHost(at, 1);
        const int64_t chunkSize = readWord(bytes + at);
        // The chunk must fit, but extra bytes after it are accepted. A bank with 100 chunk bytes
        // needs at least 156 + 4 + 100 = 260 bytes.
        return chunkSize >= 0 && at + 4 + chunkSize <= size;
    }
    case kBankMagic: {
        const int64_t programs = readWord(bytes + 24);
        // A negative count is no bank, not an empty one.
        if (programs < 0)
            return false;
        int64_t at = kBankHeader;
        for (int64_t i = 0; i < programs; ++i) {
            // The whole record header must fit before its words are reversed, and the parameter
            // count is readable only after that. The values are then bounded by this count before
            // they are reversed in turn.
            if (at + kRecordHeader > size)
                return false;
            toHost(at, 7);
            const int64_t params = readWord(bytes + at + 24);
            if (readWord(bytes + at) != kChunkMagic || readWord(bytes + at + 8) != kProgramMagic || params < 0 ||
                at + kRecordHeader + 4 * params > size)
                return false;
            toHost(at + kRecordHeader, params);
            at += kRecordHeader + 4 * params;
        }
        return true;
    }
    case kProgramMagic: {
        const int64_t params = readWord(bytes + 24);
        if (params < 0 || kRecordHeader + 4 * params > size)
            return false;
        toHost(kRecordHeader, params);
        return true;
    }
    default:
        return false;
    }
}

// For a program the count is ignored. A bank of 2 programs with 3 parameters has records of 56 +
// 12 = 68 bytes and a size of 156 + 136 = 292.
bool VSTFxBank::build(int32_t count, int32_t numParams, bool program)
{
    if (numParams < 0 || (!program && count < 0))
        return false;
    const int64_t record = kRecordHeader + 4 * int64_t(numParams);
    const int64_t size = program ? record : kBankHeader + int64_t(count) * record;
    if (size > INT32_MAX)
        return false;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]());
    if (!bytes)
        return false;
    auto put = [&](int64_t at, int32_t v) { std::memcpy(bytes.get() + at, &v, 4); };
    auto header = [&](int64_t at, int64_t bytesAfter, int32_t magic, int32_t n) {
        put(at, kChunkMagic);
        // bytesAfter is the full length including this header; the field leaves out the first 8
        // bytes, so a 68-byte record stores 60.
        put(at + 4, int32_t(bytesAfter - 8));
        put(at + 8, magic);
        put(at + 12, 1);
        put(at + 24, n);
    };
    if (program) {
        header(0, size, kProgramMagic, numParams);
    } else {
        header(0, size, kBankMagic, count);
        for (int64_t i = 0; i < count; ++i)
            header(kBankHeader + i * record, record, kProgramMagic, numParams);
    }
    image = std::move(bytes);
    length = int32_t(size);
    chunk = false;
    return true;
}

std::vector<uint8_t> VSTFxBank::fileImage() const
{
    std::vector<uint8_t> out;
    if (!image)
        return out;
    try {
        out.assign(image.get(), image.get() + length);
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (!swap)
        return out;
    uint8_t* bytes = out.data();
    const int64_t size = length;
    const int32_t magic = fxMagic();
    reverseWords(bytes, 7);
    if (magic == kProgramMagic) {
        // The count can have been changed through setWord() since loading, so it is limited to the
        // whole words present.
        reverseWords(bytes + kRecordHeader, (size - kRecordHeader) / 4 < count() ? (size - kRecordHeader) / 4 : count());
    } else if (magic == kBankMagic) {
        int64_t at = kBankHeader;
        for (int32_t i = 0; i < count() && at + kRecordHeader <= size; ++i) {
            // Each record's own count, in host order, steps to the next one.
            const int64_t params = readWord(image.get() + at + 24);
            if (params < 0 || at + kRecordHeader + 4 * params > size)
                break;
            reverseWords(bytes + at, 7);
            reverseWords(bytes + at + kRecordHeader, params);
            at += kRecordHeader + 4 * params;
        }
    } else if (magic == kProgramChunk) {
        // Only the size word is reversed; the chunk bytes after it stay as they are.
        reverseWord(bytes + kRecordHeader);
    } else if (magic == kBankChunk) {
        reverseWord(bytes + kBankHeader);
    }
    return out;
}

// A negative record means the image's own header, at 0. Otherwise the records are walked from the
// start: if record 0 has 2 parameters, record 1 begins at 156 + 56 + 8 = 220. A result past the
// end is clamped to the length, where word() yields 0.
int32_t VSTFxBank::recordOffset(int32_t record) const
{
    if (record < 0)
        return 0;
    int64_t at = kBankHeader;
    for (int32_t i = 0; i < record; ++i)
        at += kRecordHeader + 4 * int64_t(word(at + 24));
    return at > length ? length : int32_t(at);
}

std::string VSTFxBank::programName(int32_t record) const
{
    const int64_t at = recordOffset(record) + 28;
    if (!image || at + kNameChars > length)
        return {};
    const char* text = reinterpret_cast<const char*>(image.get() + at);
    // At most 27 characters are taken, so a name lacking its terminator still ends inside the
    // field.
    return std::string(text, strnlen(text, kNameChars - 1));
}

void VSTFxBank::setProgramName(int32_t record, const std::string& name)
{
    const int64_t at = recordOffset(record) + 28;
    if (!image || at + kNameChars > length)
        return;
    // Clearing the field first removes the tail of a longer old name and leaves the last byte
    // zero.
    std::memset(image.get() + at, 0, kNameChars);
    std::memcpy(image.get() + at, name.data(), name.size() < kNameChars - 1 ? name.size() : kNameChars - 1);
}

// The index must be within the record's count, since word() checks only against the end of the
// image.
float VSTFxBank::parameter(int32_t record, int32_t index) const
{
    const int32_t bits = word(recordOffset(record) + kRecordHeader + 4 * int64_t(index));
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void VSTFxBank::setParameter(int32_t record, int32_t index, float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    setWord(recordOffset(record) + kRecordHeader + 4 * int64_t(index), bits);
}

void VSTFxBank::stamp(int32_t id, int32_t version)
{
    setWord(16, id);
    setWord(20, version);
    if (fxMagic() != kBankMagic)
        return;
    for (int32_t i = 0; i < count(); ++i) {
        setWord(recordOffset(i) + 16, id);
        setWord(recordOffset(i) + 20, version);
    }
}

const uint8_t* VSTFxBank::chunkBytes() const
{
    if (!chunk)
        return nullptr;
    // The pointer leads into the image, past the size word, and is valid only until another load
    // or build replaces it.
    return image.get() + (fxMagic() == kBankChunk ? kBankHeader : kRecordHeader) + 4;
}

int32_t VSTFxBank::chunkSize() const
{
    if (!chunk)
        return 0;
    return word(fxMagic() == kBankChunk ? kBankHeader : kRecordHeader);
}

bool VSTFxBank::buildChunk(bool bank, const void* bytes, int32_t size, int32_t id, int32_t version,
                           const std::string& name)
{
    const int64_t at = bank ? kBankHeader : kRecordHeader;
    const int64_t total = at + 4 + int64_t(size);
    if (size < 0 || (size > 0 && !bytes) || total > INT32_MAX)
        return false;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[total]());
    if (!out)
        return false;
    auto put = [&](int64_t offset, int32_t v) { std::memcpy(out.get() + offset, &v, 4); };
    put(0, kChunkMagic);
    put(4, int32_t(total - 8));
    put(8, bank ? kBankChunk : kProgramChunk);
    put(12, 1);
    put(16, id);
    put(20, version);
    put(24, 1);
    if (!bank)
        std::memcpy(out.get() + 28, name.data(), name.size() < kNameChars - 1 ? name.size() : kNameChars - 1);
    put(at, size);
    // The old image is still alive here, so bytes may point into it, as chunkBytes() does.
    if (size > 0)
        std::memcpy(out.get() + at + 4, bytes, size_t(size));
    image = std::move(out);
    length = int32_t(total);
    chunk = true;
    return true;
}
