/*
 * Checks the VST3 support code on four points: class id text, string conversion, the bounded
 * memory stream and preset files. Each test stands alone and shares just the constant class id.
 * The preset test sends the same contents through a file on disk and through an in-memory image,
 * then damages copies of that image one byte or one cut at a time and expects the parser to refuse
 * each.
 */
#include "platform/vst3/PVst3ClassId.h"
#include "platform/vst3/PVst3MemoryStream.h"
#include "platform/vst3/PVst3PresetFile.h"
#include "platform/vst3/PVst3Text.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tarvik::vst3 {
namespace {

// The four words hold the id's bytes from high to low, so the third word, 0x45666665, is split
// over two groups of the registry form: 4566 and then 6665.
const Uid kClass{0x4E6F644C, 0x54657374, 0x45666665, 0x63743031};

TEST(PVst3Layer, ClassIdsReadAsTheirBytesInOrder)
{
    EXPECT_EQ(PVst3ClassId::registryString(kClass), "{4E6F644C-5465-7374-4566-666563743031}");
    EXPECT_EQ(PVst3ClassId::hexString(kClass), "4E6F644C546573744566666563743031");
    Uid back;
    // Lower-case digits are accepted although registryString writes upper case.
    ASSERT_TRUE(PVst3ClassId::parseRegistryString("{4e6f644c-5465-7374-4566-666563743031}", back));
    EXPECT_TRUE(back == kClass);
    // The rejected texts are an empty one, one digit too few, one too many, a wrong separator and
    // a letter that is no hex digit.
    for (const char* bad : {"", "{4E6F644C-5465-7374-4566-66656374303}", "{4E6F644C-5465-7374-4566-6665637430311}",
                            "{4E6F644C+5465-7374-4566-666563743031}", "{4E6F644C-5465-7374-4566-66656374303G}"})
        EXPECT_FALSE(PVst3ClassId::parseRegistryString(bad, back)) << bad;
    // Spot checks against the well-known COM id of IUnknown, which ends in C000-000000000046; a
    // byte-swapped layout would put C0 or 46 elsewhere.
    EXPECT_EQ(FUnknown::iid.bytes[8], 0xC0);
    EXPECT_EQ(FUnknown::iid.bytes[15], 0x46);
}

TEST(PVst3Layer, TextsNeverRunPastTheirBuffers)
{
    // No zero ends this array and the call passes no length, so the bound has to come from the
    // array's type.
    const TChar unterminated[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(PVst3Text::toUtf8(unterminated), "abc");
    // 0xD83D 0xDE00 is a valid surrogate pair and becomes one four-byte character. The 0xD800
    // after it has no partner and turns into a question mark, while the x behind it survives.
    const TChar mixed[] = {u'\u00e9', 0xD83D, 0xDE00, 0xD800, u'x', 0};
    EXPECT_EQ(PVst3Text::toUtf8(mixed), "\xC3\xA9\xF0\x9F\x98\x80?x");
    EXPECT_EQ(PVst3Text::toUtf16("\xC3\xA9\xF0\x9F\x98\x80"), (std::u16string{u'\u00e9', 0xD83D, 0xDE00}));
    TChar room[4];
    // The size counts the closing zero: four units of room take three letters, and the result is
    // the number of letters copied.
    EXPECT_EQ(PVst3Text::copy("abcdef", room, 4), 3u);
    EXPECT_EQ(std::u16string(room), u"abc");
    // A pair is never cut in half.
    EXPECT_EQ(PVst3Text::copy("ab\xF0\x9F\x98\x80", room, 4), 2u);
    const char fixed[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(PVst3Text::fromFixed(fixed, 4), "abcd");
}

TEST(PVst3Layer, MemoryStreamStopsAtItsLimit)
{
    PVst3MemoryStream stream(8);
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    int32 done = 0;
    EXPECT_EQ(stream.write(bytes, 6, &done), kResultOk);
    // Six bytes are in and six more would make 12, over the limit of 8. The write is refused whole
    // instead of storing the two that fit, which the final size of 6 confirms.
    EXPECT_EQ(stream.write(bytes, 6, &done), kOutOfMemory);
    EXPECT_EQ(done, 0);
    int64 at = 0;
    EXPECT_EQ(stream.seek(2, IBStream::kIBSeekSet, &at), kResultOk);
    uint8_t out[10] = {};
    // From position 2 just four of the six bytes remain, so a read of ten succeeds with a count of
    // 4.
    EXPECT_EQ(stream.read(out, 10, &done), kResultOk);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(stream.seek(-1, IBStream::kIBSeekSet, &at), kResultFalse);
    void* sizeable = nullptr;
    EXPECT_EQ(stream.queryInterface(ISizeableStream::iid.tuid(), &sizeable), kResultOk);
    int64 size = 0;
    static_cast<ISizeableStream*>(sizeable)->getStreamSize(size);
    EXPECT_EQ(size, 6);
}

TEST(PVst3Layer, PresetFilesRoundTripAndDamageIsRefused)
{
    test::ScratchFolder folder;
    PVst3PresetFile::Contents contents;
    contents.classId = kClass;
    contents.hasComponent = true;
    contents.component = {1, 2, 3, 4, 5};
    contents.hasController = true;
    contents.controller = {9, 8};
    const std::string path = folder.path() + "/Bright.vstpreset";
    std::string error;
    ASSERT_TRUE(PVst3PresetFile::write(path, contents, error)) << error;
    PVst3PresetFile::Contents back;
    ASSERT_TRUE(PVst3PresetFile::read(path, back, error)) << error;
    EXPECT_TRUE(back.classId == kClass);
    EXPECT_EQ(back.component, contents.component);
    EXPECT_EQ(back.controller, contents.controller);

    const std::vector<uint8_t> good = PVst3PresetFile::image(contents);
    EXPECT_EQ(std::string(good.begin(), good.begin() + 4), "VST3");
    EXPECT_EQ(good[4], 1);
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        size_t cut;
    };
    // The chunk list closes the image: a 4-byte id, a 4-byte count and two entries of 20 bytes (id
    // 4, offset 8, size 8) make 48. With another number of chunks this distance changes.
    const size_t list = good.size() - 48;
    // Numbers are little-endian, so the last byte of an 8-byte field is its highest: byte 47 for
    // the list offset, entry byte 11 for a chunk's offset and 19 for its size. Setting it makes
    // the value huge.
    const Case cases[] = {
        {"magic", 0, 'X', 0},
        {"class id", 10, '!', 0},
        {"list offset beyond the file", 47, 0x7F, 0},
        {"chunk count", list + 4, 0xFF, 0},
        {"chunk offset", list + 8 + 11, 0x7F, 0},
        {"chunk size", list + 8 + 19, 0x40, 0},
        {"cut short", 0, 'V', 20},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // The "cut short" case writes the V that is already there, which leaves the missing 20
        // bytes, one list entry, as its sole damage.
        bytes[c.at] = c.value;
        if (c.cut)
            bytes.resize(bytes.size() - c.cut);
        PVst3PresetFile::Contents out;
        EXPECT_FALSE(PVst3PresetFile::parse(bytes.data(), bytes.size(), out, error)) << c.what;
    }
}

} // namespace
} // namespace tarvik::vst3
