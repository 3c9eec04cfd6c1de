/*
 * Reads and writes preset files by way of a memory image: read loads the bytes and hands them to
 * parse, write stores what image builds. The header has a fixed size and points to the chunk list,
 * which stands behind the chunks because their offsets are known only once they are laid out.
 * Integers are assembled byte by byte, so the result does not depend on the machine's byte order.
 */
#include "platform/vst3/PVst3PresetFile.h"

#include "platform/vst3/PVst3ClassId.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tarvik::vst3 {

namespace {

void putInt32(std::vector<uint8_t>& out, int32_t v)
{
    // Lowest byte first: 58 becomes 3A 00 00 00. The unsigned cast keeps the shift free of sign
    // bits.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

void putInt64(std::vector<uint8_t>& out, int64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
}

// Overwrites eight bytes that must already exist.
void setInt64(std::vector<uint8_t>& out, size_t at, int64_t v)
{
    for (int i = 0; i < 8; ++i)
        out[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

int64_t getLittle(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    // The 4-byte case goes through int32_t to keep the sign: FF FF FF FF becomes -1, not
    // 4294967295, so the count check in parse can refuse it.
    return bytes == 4 ? static_cast<int32_t>(static_cast<uint32_t>(v)) : static_cast<int64_t>(v);
}

} // namespace

// Clears out first and fills it while going along, so after a false result its contents must not
// be used.
bool PVst3PresetFile::parse(const uint8_t* data, size_t size, Contents& out, std::string& error)
{
    out = Contents();
    if (!data || size < kHeaderSize || std::memcmp(data, "VST3", 4) != 0) {
        error = "not a VST 3 preset file";
        return false;
    }
    if (!PVst3ClassId::parseHexString(std::string(reinterpret_cast<const char*>(data) + 8, 32), out.classId)) {
        error = "the preset file's class id is not readable";
        return false;
    }
    const int64_t listAt = getLittle(data + 40, 8);
    // Leaves room for the list's 8 bytes of id and count before either is read. As size is at
    // least 48 here, the subtraction cannot go below zero.
    if (listAt < static_cast<int64_t>(kHeaderSize) || listAt > static_cast<int64_t>(size) - 8 ||
        std::memcmp(data + listAt, "List", 4) != 0) {
        error = "the preset file's chunk list is missing";
        return false;
    }
    const int64_t count = getLittle(data + listAt + 4, 4);
    const int64_t entries = listAt + 8;
    // Capping the count first keeps the product small, at most 64 * 20 = 1280 bytes of entries.
    if (count < 0 || count > kMaxChunks || entries + count * 20 > static_cast<int64_t>(size)) {
        error = "the preset file's chunk list is damaged";
        return false;
    }
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + entries + i * 20;
        const int64_t offset = getLittle(entry + 4, 8);
        const int64_t length = getLittle(entry + 12, 8);
        // Written as a subtraction because offset + length could overflow with values from the
        // file. An empty chunk at the very end passes.
        if (offset < 0 || length < 0 || offset > static_cast<int64_t>(size) ||
            length > static_cast<int64_t>(size) - offset) {
            error = "a chunk of the preset file lies outside it";
            return false;
        }
        const uint8_t* begin = data + offset;
        // The first chunk of an id wins; later duplicates and unknown ids are skipped, though
        // their ranges are still checked. The flag tells an empty chunk from an absent one.
        if (std::memcmp(entry, "Comp", 4) == 0 && !out.hasComponent) {
            out.hasComponent = true;
            out.component.assign(begin, begin + length);
        } else if (std::memcmp(entry, "Cont", 4) == 0 && !out.hasController) {
            out.hasController = true;
            out.controller.assign(begin, begin + length);
        }
    }
    return true;
}

bool PVst3PresetFile::read(const std::string& path, Contents& out, std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Checked before the insert, so memory use stays bounded even if the file grows while it
        // is read.
        if (static_cast<int64_t>(bytes.size() + n) > kMaxFileSize) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // The error state has to be taken before fclose ends the stream.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge || failed) {
        error = tooLarge ? "the preset file is too large" : "the preset file cannot be read";
        return false;
    }
    return parse(bytes.data(), bytes.size(), out, error);
}

// A 10-byte component alone gives its chunk at 48, the list at 58 and 8 + 20 bytes of list, 86
// bytes in all.
std::vector<uint8_t> PVst3PresetFile::image(const Contents& contents)
{
    std::vector<uint8_t> out;
    out.insert(out.end(), {'V', 'S', 'T', '3'});
    putInt32(out, 1);
    const std::string id = PVst3ClassId::hexString(contents.classId);
    out.insert(out.end(), id.begin(), id.end());
    // Placeholder for the list offset; 4 + 4 + 32 bytes precede it, which is why setInt64 patches
    // position 40 below.
    putInt64(out, 0);
    struct Entry {
        const char* id;
        int64_t offset;
        int64_t size;
    };
    std::vector<Entry> list;
    auto addChunk = [&](const char* name, const std::vector<uint8_t>& bytes) {
        // The offset must be taken before the bytes are appended.
        list.push_back({name, static_cast<int64_t>(out.size()), static_cast<int64_t>(bytes.size())});
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    if (contents.hasComponent)
        addChunk("Comp", contents.component);
    if (contents.hasController)
        addChunk("Cont", contents.controller);
    setInt64(out, 40, static_cast<int64_t>(out.size()));
    out.insert(out.end(), {'L', 'i', 's', 't'});
    putInt32(out, static_cast<int32_t>(list.size()));
    for (const Entry& e : list) {
        out.insert(out.end(), e.id, e.id + 4);
        putInt64(out, e.offset);
        putInt64(out, e.size);
    }
    return out;
}

bool PVst3PresetFile::write(const std::string& path, const Contents& contents, std::string& error)
{
    const std::vector<uint8_t> bytes = image(contents);
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        error = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Each call stands left of ok so that it runs even after a failure; fclose in particular must
    // always release the file. The order moves the data from the program's buffer to the system,
    // then to the disk, before the rename.
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // The rename happens only after all steps succeeded, so on a failure the former preset stays
    // in place.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::string("cannot write: ") + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace tarvik::vst3
