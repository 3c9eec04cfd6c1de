#include "document/xml/SerializerBase.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

TEST(SerializerBaseTest, EscapesOnlyTheFourMarkupCharacters)
{
    EXPECT_EQ(SerializerBase::escape("a&b<c>d\"e'f\x01"), "a&amp;b&lt;c&gt;d&quot;e'f\x01");
    EXPECT_EQ(SerializerBase::escape(""), "");
}

TEST(SerializerBaseTest, Latin1ConversionsKeepTextTheyCannotConvert)
{
    EXPECT_EQ(SerializerBase::toLatin1("Caf\xC3\xA9"), "Caf\xE9");
    EXPECT_EQ(SerializerBase::toLatin1("snow \xE2\x98\x83"), "snow \xE2\x98\x83");
    EXPECT_EQ(SerializerBase::toLatin1("raw \xE9"), "raw \xE9");
    EXPECT_EQ(SerializerBase::fromLatin1("Caf\xE9"), "Caf\xC3\xA9");
    EXPECT_EQ(SerializerBase::fromLatin1(SerializerBase::toLatin1("\xC3\xBF\xC3\x80")), "\xC3\xBF\xC3\x80");
}

TEST(SerializerBaseTest, WrittenTextFormAndItsReading)
{
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9", "\xE9"},
        {"\xE2\x82\xAC", "&#x20AC;"},
        {"a\tb\nc\rd", "a&#x9;b&#xA;c&#xD;d"},
        {"\x1F", "&#xE000;_"},
        {"\xEE\x80\x80", "&#xE000;&#xE000;"},
        {"bad \xE9 byte", "bad \xE9 byte"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SerializerBase::encodeText(k.text), k.written) << k.text;
    EXPECT_EQ(SerializerBase::encodeText(std::string("\0", 1)), "&#xE000;@");
    // What the parser hands over for the escape marks comes back as it was.
    EXPECT_EQ(SerializerBase::decodeText("\xEE\x80\x80" "G\xEE\x80\x80\xEE\x80\x80" "x\xEE\x80\x80"),
              "\x07\xEE\x80\x80x\xEE\x80\x80");
    EXPECT_EQ(SerializerBase::decodeText(nullptr), "");
}

TEST(SerializerBaseTest, DocumentsBecomeUtf8ByTheirDeclaration)
{
    EXPECT_EQ(SerializerBase::documentToUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xE9\"/>"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xC3\xA9\"/>");
    EXPECT_EQ(SerializerBase::documentToUtf8("<?xml version='1.0' encoding='utf-8'?><a b=\"\xC3\xA9\"/>"),
              "<?xml version='1.0' encoding='utf-8'?><a b=\"\xC3\xA9\"/>");
    EXPECT_EQ(SerializerBase::documentToUtf8("<a b=\"\xC3\xA9\"/>"), "<a b=\"\xC3\xA9\"/>");
    EXPECT_EQ(SerializerBase::documentToUtf8("<a b=\"\xE9\"/>"), "<a b=\"\xC3\xA9\"/>");
    // A declaration the bytes do not match: read as Latin-1, never kept as
    // broken UTF-8.
    EXPECT_EQ(SerializerBase::documentToUtf8("<?xml version='1.0' encoding='utf-8'?><a b=\"\xFF\"/>"),
              "<?xml version='1.0' encoding='utf-8'?><a b=\"\xC3\xBF\"/>");
    EXPECT_EQ(SerializerBase::documentToUtf8("<?xml vencoding1.0\" x=\"y\"?><a b=\"\xFF\"/>"),
              "<?xml vencoding1.0\" x=\"y\"?><a b=\"\xC3\xBF\"/>");
}

} // namespace
} // namespace tarvik::test
