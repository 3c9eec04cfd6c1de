#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One bank (fxb) or program (fxp) image of a VST 2.x plug-in: 32-bit fields
// in host order while in memory, big-endian in files; chunk bytes are opaque
// and never reordered. Reads and checks an image from a file or a memory
// block, builds empty regular images for the savers to fill, and gives the
// file-order copy they write. Matching an image to a plug-in is the caller's
// work. Plain object, not copied; any non-real-time thread (it allocates).
class VSTFxBank {
public:
    static constexpr int32_t kChunkMagic = 0x43636E4B;    // 'CcnK'
    static constexpr int32_t kProgramMagic = 0x4678436B;  // 'FxCk'
    static constexpr int32_t kProgramChunk = 0x46504368;  // 'FPCh'
    static constexpr int32_t kBankMagic = 0x4678426B;     // 'FxBk'
    static constexpr int32_t kBankChunk = 0x46424368;     // 'FBCh'
    static constexpr int32_t kProgramHeader = 56;
    static constexpr int32_t kBankHeader = 156;
    static constexpr int32_t kNameChars = 28;
    // Files beyond this are refused before anything is allocated.
    static constexpr int64_t kMaxFileSize = int64_t(256) << 20;

    VSTFxBank();
    // Loads the file when path is not null; the object then has an image
    // exactly when the file was read and checked.
    explicit VSTFxBank(const char* path);
    virtual ~VSTFxBank();
    VSTFxBank(const VSTFxBank&) = delete;
    VSTFxBank& operator=(const VSTFxBank&) = delete;

    // Copies, checks and converts the block; on failure keeps the old image.
    bool loadMemory(const void* bytes, int64_t length);
    // An empty image in host order: one 'FxCk' of numParams values, or an
    // 'FxBk' of count such records. Ids and names are zero. Nothing changes
    // when the shape is negative, does not fit 32 bits or memory is short.
    bool build(int32_t count, int32_t numParams, bool program);
    // A copy in file (big-endian) order; empty without an image.
    std::vector<uint8_t> fileImage() const;

    bool hasImage() const { return image != nullptr; }
    uint8_t* getImage() { return image.get(); }
    const uint8_t* getImage() const { return image.get(); }
    int32_t getLength() const { return length; }
    bool isChunk() const { return chunk; }

    // Header fields (the image must be present).
    int32_t fxMagic() const { return word(8); }
    int32_t fxID() const { return word(16); }
    int32_t fxVersion() const { return word(20); }
    // numParams of a program, numPrograms of a bank.
    int32_t count() const { return word(24); }
    bool isBank() const { return fxMagic() == kBankMagic || fxMagic() == kBankChunk; }
    // Whether the byteSize field gives the image's length less its first 8
    // bytes, as every saver writes it (a file cut short or run on lies).
    bool byteSizeHolds() const { return int64_t(word(4)) == int64_t(length) - 8; }
    // The program's name, or that of bank record i.
    std::string programName(int32_t record = -1) const;
    void setProgramName(int32_t record, const std::string& name);
    // Offset of bank record i (records may differ in their parameter counts).
    int32_t recordOffset(int32_t record) const;
    int32_t recordParams(int32_t record) const { return word(recordOffset(record) + 24); }
    float parameter(int32_t record, int32_t index) const;
    void setParameter(int32_t record, int32_t index, float value);
    // Writes fxID and fxVersion into the header and, in a bank, every record.
    void stamp(int32_t id, int32_t version);
    // The chunk bytes and their size of an 'FPCh' or 'FBCh' image.
    const uint8_t* chunkBytes() const;
    int32_t chunkSize() const;

    int32_t word(int64_t offset) const;
    void setWord(int64_t offset, int32_t value);

    // An 'FPCh' or 'FBCh' image in host order around size chunk bytes (the
    // name goes into a program only). Nothing changes when memory is short.
    bool buildChunk(bool bank, const void* bytes, int32_t size, int32_t id, int32_t version, const std::string& name);

private:
    bool loadFile(const char* path);
    bool adopt(std::unique_ptr<uint8_t[]> bytes, int64_t size);
    // Checks an image in file order and turns it into host order in place.
    bool checkAndConvert(uint8_t* bytes, int64_t size) const;

    std::unique_ptr<uint8_t[]> image;
    int32_t length = 0;
    bool chunk = false;
    bool swap = true;
};
