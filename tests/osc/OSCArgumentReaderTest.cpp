/*
 * Feeds hand-built byte arrays to the argument reader, the message splitter and the bundle walker,
 * and checks what comes out. The type and argument tests turn the arguments read into one short
 * text through readAll and describe, so a whole result fits in a table row. Tagged parts are read
 * by their tags; parts without a usable tag string are guessed from their bytes. The last test
 * walks bundle elements until a size field cannot be right.
 */
#include "osc/packet/OSCArgumentReader.h"
#include "osc/packet/OSCPacket.h"

#include "OSCTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

using Bytes = std::vector<uint8_t>;

std::vector<OSCArgument> readAll(const Bytes& part)
{
    std::vector<OSCArgument> out;
    OSCArgumentReader::readArguments(part.size(), part.data(), out);
    return out;
}

// Gives a type letter, the reader's own text and a semicolon per argument. argumentToText puts a
// space before the value, so the integer 3 comes out as "i 3;".
std::string describe(const std::vector<OSCArgument>& args)
{
    std::string text;
    for (const OSCArgument& a : args) {
        text += a.type == OSCArgument::Int ? "i" : a.type == OSCArgument::Float ? "f" : "s";
        OSCArgumentReader::argumentToText(text, a);
        text += ";";
    }
    return text;
}

TEST(OSCArgumentReaderTest, AMessageSplitsIntoAddressAndTypedArguments)
{
    // The four characters of "/a/b" fill a word, so a whole further word of NULs has to end the
    // string. The type tags start at byte 8 and the data at byte 12, where 3F 00 00 00 is the
    // big-endian float 0.5.
    const Bytes packet = {'/', 'a', '/', 'b', 0, 0, 0, 0, ',', 'f', 0, 0, 0x3F, 0, 0, 0};
    const char* address = nullptr;
    const uint8_t* part = nullptr;
    size_t length = 0;
    ASSERT_TRUE(OSCPacket::splitMessage(packet.data(), packet.size(), address, part, length));
    EXPECT_STREQ(address, "/a/b");
    std::vector<OSCArgument> args;
    OSCArgumentReader::readArguments(length, part, args);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0].type, OSCArgument::Float);
    EXPECT_EQ(args[0].floatValue, 0.5f);

    // An address whose padding is not NUL, or that runs off the end, is no message.
    const Bytes badPadding = {'/', 'a', 0, 'x'};
    const Bytes unterminated = {'/', 'a', 'b', 'c'};
    EXPECT_FALSE(OSCPacket::splitMessage(badPadding.data(), badPadding.size(), address, part, length));
    EXPECT_FALSE(OSCPacket::splitMessage(unterminated.data(), unterminated.size(), address, part, length));
}

TEST(OSCArgumentReaderTest, TypedPartsReadAsTheTagsSay)
{
    struct Case {
        const char* name;
        Bytes part;
        std::string all;
        std::string first;  // empty: no first argument
    };
    // The blob's size 5 is padded to 8, so the string after it starts at byte 4 + 4 + 8 = 16. In
    // the last row the string tag refuses the bytes 3F 80 00 00 without moving on, and the float
    // tag then reads the same four bytes as 1.0.
    const Case cases[] = {
        {"missing data ends the reading", {',', 'i', 'i', 0, 0, 0, 0, 3}, "i 3;", "i 3;"},
        {"tags without data", {',', 'T', 0, 0}, "", ""},
        {"T passes no data", {',', 'T', 'i', 0, 0, 0, 0, 9}, "i 9;", "i 9;"},
        {"h consumes its 8 bytes", {',', 'h', 'i', 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 5}, "i 5;", "i 5;"},
        {"a blob is passed over whole",
         {',', 'b', 's', 0, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 'o', 'k', 0, 0},
         "s ok;",
         "s ok;"},
        {"S is a string", {',', 'S', 0, 0, 'a', 'b', 'c', 0}, "s abc;", "s abc;"},
        {"a string with a high byte is refused, the cursor stays",
         {',', 's', 'f', 0, 0x3F, 0x80, 0, 0},
         "f 1.000000;",
         "f 1.000000;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(readAll(c.part)), c.all);
        OSCArgument first;
        // Both readers must agree on the first argument, including the case where there is none.
        const bool found = OSCArgumentReader::readFirstArgument(c.part.size(), c.part.data(), first);
        EXPECT_EQ(found ? describe({first}) : std::string(), c.first);
    }
}

TEST(OSCArgumentReaderTest, PartsWithoutTypeTagsAreGuessed)
{
    struct Case {
        const char* name;
        Bytes part;
        std::string all;
    };
    // The second row is 0x000F4241 = 1000001, which is refused as an integer and not forced into
    // another type. 44 7A 00 00 is the float 1000.
    const Case cases[] = {
        {"a small integer", {0, 0, 0, 5}, "i 5;"},
        {"1000001 is neither int, float nor string", {0, 0x0F, 0x42, 0x41}, ""},
        {"a string takes its padding word too", {'a', 'b', 'c', 'd', 0, 0, 0, 0}, "s abcd;"},
        {"a float", {0x44, 0x7A, 0, 0}, "f 1000.000000;"},
        {"a broken tag string gives its text without the comma", {',', ',', 'x', 0}, "s ,x;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(readAll(c.part)), c.all);
    }
    const Bytes broken = {',', ',', 'x', 0};
    OSCArgument first;
    ASSERT_TRUE(OSCArgumentReader::readFirstArgument(broken.size(), broken.data(), first));
    EXPECT_EQ(first.stringValue, ",x");
}

TEST(OSCArgumentReaderTest, BundleElementsStopAtTheFirstBrokenSize)
{
    // The second size, 6, would fit in the eight bytes that follow it, but it is not a whole
    // number of words, so the walk ends there.
    const Bytes content = {0, 0, 0, 4, '/', 'a', 0, 0, 0, 0, 0, 6, '/', 'b', 0, 0, 0, 0, 0, 0};
    OSCPacket::Elements elements(content.data(), content.size());
    const uint8_t* element = nullptr;
    size_t size = 0;
    ASSERT_TRUE(elements.next(element, size));
    EXPECT_EQ(size, 4u);
    EXPECT_STREQ(reinterpret_cast<const char*>(element), "/a");
    EXPECT_FALSE(elements.next(element, size));

    // Read as signed this size is -4, read as unsigned it is nearly 4 GiB. It is a multiple of
    // four, so it has to be refused by its range.
    const Bytes negative = {0xFF, 0xFF, 0xFF, 0xFC, '/', 'a', 0, 0};
    OSCPacket::Elements none(negative.data(), negative.size());
    EXPECT_FALSE(none.next(element, size));
}

} // namespace
} // namespace tarvik
