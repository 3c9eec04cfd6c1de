#include "platform/vst2/VSTFxBank.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// File images written by hand, big-endian as on disk.
struct FileBytes {
    std::vector<uint8_t> bytes;
    FileBytes& word(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(v >> shift));
        return *this;
    }
    FileBytes& value(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return word(bits);
    }
    FileBytes& zeros(size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    FileBytes& text(const std::string& t, size_t n)
    {
        std::vector<uint8_t> field(n, 0);
        std::memcpy(field.data(), t.data(), std::min(t.size(), n - 1));
        bytes.insert(bytes.end(), field.begin(), field.end());
        return *this;
    }
    // The seven header words of an image or record; byteSize left for later.
    FileBytes& header(uint32_t magic, uint32_t version, uint32_t count, uint32_t id = 4242)
    {
        return word(VSTFxBank::kChunkMagic).word(0).word(magic).word(version).word(id).word(1).word(count);
    }
};

FileBytes regularBank(int programs, int params, uint32_t version = 1)
{
    FileBytes f;
    f.header(VSTFxBank::kBankMagic, version, programs).zeros(128);
    for (int i = 0; i < programs; ++i) {
        f.header(VSTFxBank::kProgramMagic, 1, params).text("P" + std::to_string(i), 28);
        for (int j = 0; j < params; ++j)
            f.value(0.1f * float(i * 10 + j));
    }
    return f;
}

FileBytes chunkProgram(uint32_t sizeField, size_t total)
{
    FileBytes f;
    f.header(VSTFxBank::kProgramChunk, 1, 1).text("c", 28).word(sizeField);
    f.zeros(total - f.bytes.size());
    return f;
}

bool loads(const std::vector<uint8_t>& bytes)
{
    VSTFxBank bank;
    return bank.loadMemory(bytes.data(), static_cast<int64_t>(bytes.size()));
}

TEST(VSTFxBankTest, ARegularBankReadsInHostOrderAndWritesBackTheSameBytes)
{
    const FileBytes file = regularBank(2, 3);
    ASSERT_EQ(file.bytes.size(), 292u);
    ScratchFolder folder;
    const std::string path = folder.write("two.fxb", std::string(file.bytes.begin(), file.bytes.end()));

    VSTFxBank bank(path.c_str());
    ASSERT_TRUE(bank.hasImage());
    EXPECT_EQ(bank.getLength(), 292);
    EXPECT_EQ(bank.fxMagic(), VSTFxBank::kBankMagic);
    EXPECT_EQ(bank.count(), 2);
    EXPECT_EQ(bank.fxID(), 4242);
    EXPECT_FALSE(bank.isChunk());
    EXPECT_EQ(bank.recordOffset(1), 156 + 68);
    EXPECT_EQ(bank.programName(1), "P1");
    EXPECT_FLOAT_EQ(bank.parameter(1, 0), 1.0f);
    EXPECT_EQ(bank.word(280), bank.word(bank.recordOffset(1) + 56));
    EXPECT_EQ(bank.fileImage(), file.bytes);
}

TEST(VSTFxBankTest, BrokenImagesAreRefusedAndKeepTheEarlierImage)
{
    FileBytes cut = regularBank(2, 3);
    cut.bytes.resize(cut.bytes.size() - 1);
    FileBytes negativeParams;
    negativeParams.header(VSTFxBank::kProgramMagic, 1, uint32_t(-1)).text("", 28);
    FileBytes hugeRecord;
    hugeRecord.header(VSTFxBank::kBankMagic, 1, 1).zeros(128).header(VSTFxBank::kProgramMagic, 1, 0x40000000);
    FileBytes otherMagic;
    otherMagic.header(0x41424344, 1, 0).zeros(128);
    const std::vector<uint8_t> full = regularBank(0, 0).bytes;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"version 2", regularBank(2, 3, 2).bytes, false},
        {"version 0", regularBank(2, 3, 0).bytes, true},
        {"27 bytes", std::vector<uint8_t>(full.begin(), full.begin() + 27), false},
        {"last record cut short", cut.bytes, false},
        {"negative parameter count", negativeParams.bytes, false},
        {"record past the end", hugeRecord.bytes, false},
        {"unknown kind", otherMagic.bytes, false},
        {"chunk of 100 in 150 bytes", chunkProgram(100, 150).bytes, false},
        {"chunk of 100 in 160 bytes", chunkProgram(100, 160).bytes, true},
        {"negative chunk size", chunkProgram(0xFFFFFF00u, 160).bytes, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loads(c.bytes), c.accepted) << c.what;

    VSTFxBank bank;
    const FileBytes good = regularBank(1, 2);
    ASSERT_TRUE(bank.loadMemory(good.bytes.data(), int64_t(good.bytes.size())));
    EXPECT_FALSE(bank.loadMemory(cut.bytes.data(), int64_t(cut.bytes.size())));
    EXPECT_EQ(bank.getLength(), int32_t(good.bytes.size()));
    EXPECT_FALSE(VSTFxBank("/no/such/file.fxb").hasImage());
}

TEST(VSTFxBankTest, BuiltImagesHaveTheirSizesAndChunkBytesAreNeverReordered)
{
    VSTFxBank empty;
    ASSERT_TRUE(empty.build(0, 5, false));
    EXPECT_EQ(empty.getLength(), 156);
    VSTFxBank program;
    ASSERT_TRUE(program.build(0, 0, true));
    EXPECT_EQ(program.getLength(), 56);
    ASSERT_TRUE(program.build(9, 4, true));
    EXPECT_EQ(program.getLength(), 72);
    EXPECT_EQ(program.word(4), 64);
    EXPECT_EQ(program.fxMagic(), VSTFxBank::kProgramMagic);
    VSTFxBank bank;
    ASSERT_TRUE(bank.build(2, 3, false));
    EXPECT_EQ(bank.getLength(), 292);
    EXPECT_EQ(bank.word(bank.recordOffset(1) + 8), VSTFxBank::kProgramMagic);
    EXPECT_FALSE(bank.build(0x7FFFFFFF, 1000, false));
    EXPECT_EQ(bank.getLength(), 292);

    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    VSTFxBank chunk;
    ASSERT_TRUE(chunk.buildChunk(true, bytes, 5, 7, 2, ""));
    const std::vector<uint8_t> file = chunk.fileImage();
    ASSERT_EQ(file.size(), 165u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 12),
              (std::vector<uint8_t>{'C', 'c', 'n', 'K', 0, 0, 0, 157, 'F', 'B', 'C', 'h'}));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 156, file.end()), (std::vector<uint8_t>{0, 0, 0, 5, 1, 2, 3, 4, 5}));
    VSTFxBank back;
    ASSERT_TRUE(back.loadMemory(file.data(), int64_t(file.size())));
    EXPECT_TRUE(back.isChunk());
    EXPECT_EQ(back.chunkSize(), 5);
    EXPECT_EQ(std::memcmp(back.chunkBytes(), bytes, 5), 0);
}

} // namespace
} // namespace tarvik::test
