/*
 * Checks the conversions between UTF-8 in memory and the Latin-1 documents that are written:
 * markup escapes, characters Latin-1 lacks or XML cannot hold, and the choice of encoding by a
 * document's declaration. encodeText and decodeText are tested as a pair with the XML parser
 * between them, which resolves the character references one writes before the other sees them.
 * Damaged bytes need not survive, but what a first reading makes of them must stay the same
 * through every later save.
 */
#include "document/xml/SerializerBase.h"
#include "document/xml/XMLInput.h"
#include "platform/preferences/PTextEncoding.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

TEST(SerializerBaseTest, EscapesOnlyTheFourMarkupCharacters)
{
    // The apostrophe and the control character pass unchanged; control characters are dealt with
    // by encodeText.
    EXPECT_EQ(SerializerBase::escape("a&b<c>d\"e'f\x01"), "a&amp;b&lt;c&gt;d&quot;e'f\x01");
    EXPECT_EQ(SerializerBase::escape(""), "");
}

TEST(SerializerBaseTest, Latin1ConversionsKeepTextTheyCannotConvert)
{
    EXPECT_EQ(SerializerBase::toLatin1("Caf\xC3\xA9"), "Caf\xE9");
    // One character without a Latin-1 code leaves the whole text as it was. The same holds for a
    // text that is not valid UTF-8, as in the next line.
    EXPECT_EQ(SerializerBase::toLatin1("snow \xE2\x98\x83"), "snow \xE2\x98\x83");
    EXPECT_EQ(SerializerBase::toLatin1("raw \xE9"), "raw \xE9");
    EXPECT_EQ(SerializerBase::fromLatin1("Caf\xE9"), "Caf\xC3\xA9");
    EXPECT_EQ(SerializerBase::fromLatin1(SerializerBase::toLatin1("\xC3\xBF\xC3\x80")), "\xC3\xBF\xC3\x80");
}

TEST(SerializerBaseTest, WrittenTextFormAndItsReading)
{
    // A character with a Latin-1 code becomes one byte and others a numeric reference. Tab and
    // line breaks are references too, since XML normalises raw ones in attributes. Other control
    // characters are written as the mark U+E000 and the code plus 0x40: 0x1F gives 0x5F, an
    // underscore. The mark itself is doubled, so it cannot be mistaken for an escape.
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
    // Kept out of the table because a plain literal would end at the zero byte. Zero plus 0x40 is
    // the at sign.
    EXPECT_EQ(SerializerBase::encodeText(std::string("\0", 1)), "&#xE000;@");
    // What the parser hands over for the escape marks comes back as it was.
    EXPECT_EQ(SerializerBase::decodeText("\xEE\x80\x80" "G\xEE\x80\x80\xEE\x80\x80" "x\xEE\x80\x80"),
              "\x07\xEE\x80\x80x\xEE\x80\x80");
    // tinyxml2 gives a null pointer for the text of an element that has none, so null must read as
    // empty.
    EXPECT_EQ(SerializerBase::decodeText(nullptr), "");
    // Bytes that are no UTF-8 read as what writing them gives on reading
    // back, so a second save writes what the first did.
    EXPECT_EQ(SerializerBase::decodeText("C\xAAx\xEE\x80\x80" "A\xC3"), "C\xC2\xAAx\x01\xC3\x83");
    // A continuation byte on its own, a lead byte without its continuation, and an encoded
    // surrogate: three ways of not being UTF-8.
    for (const char* broken : {"\xAA", "a\xC3(b", "\xED\xA0\x80"}) {
        const std::string read = SerializerBase::decodeText(broken);
        // fromLatin1 does here what opening the file does: the written bytes are Latin-1 and reach
        // decodeText as UTF-8.
        EXPECT_EQ(SerializerBase::decodeText(SerializerBase::fromLatin1(SerializerBase::encodeText(read)).c_str()),
                  read)
            << broken;
    }
}

TEST(SerializerBaseTest, AStrayAmpersandAfterAReferenceReadsTheSameWhenWrittenAndReadAgain)
{
    // The mark is followed by bytes that form no escape pair, and the last ampersand starts no
    // reference. What the first reading makes of this is not fixed, only that it is valid UTF-8
    // and survives a second round.
    const std::string document = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"x&#xE000;\xAA\xAA\xAA&y\"/>";
    tinyxml2::XMLDocument first;
    std::string error;
    ASSERT_TRUE(XMLInput::parseText(document, first, error)) << error;
    const std::string read = XMLInput::text(*first.FirstChildElement(), "n");
    EXPECT_TRUE(PIsValidUtf8(read));
    const std::string again = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"" +
                              SerializerBase::encodeText(read) + "\"/>";
    tinyxml2::XMLDocument second;
    ASSERT_TRUE(XMLInput::parseText(again, second, error)) << error;
    EXPECT_EQ(XMLInput::text(*second.FirstChildElement(), "n"), read);
}

TEST(SerializerBaseTest, DocumentsBecomeUtf8ByTheirDeclaration)
{
    // The byte E9 becomes C3 A9 while the declaration stays as it was, so the result must not be
    // converted a second time on the strength of it.
    EXPECT_EQ(SerializerBase::documentToUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xE9\"/>"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xC3\xA9\"/>");
    EXPECT_EQ(SerializerBase::documentToUtf8("<?xml version='1.0' encoding='utf-8'?><a b=\"\xC3\xA9\"/>"),
              "<?xml version='1.0' encoding='utf-8'?><a b=\"\xC3\xA9\"/>");
    // Without a declaration the bytes decide: valid UTF-8 is kept, anything else is read as
    // Latin-1.
    EXPECT_EQ(SerializerBase::documentToUtf8("<a b=\"\xC3\xA9\"/>"), "<a b=\"\xC3\xA9\"/>");
    EXPECT_EQ(SerializerBase::documentToUtf8("<a b=\"\xE9\"/>"), "<a b=\"\xC3\xA9\"/>");
    // A declaration the bytes do not match: read as Latin-1, never kept as
    // broken UTF-8.
    EXPECT_EQ(SerializerBase::documentToUtf8("<?xml version='1.0' encoding='utf-8'?><a b=\"\xFF\"/>"),
              "<?xml version='1.0' encoding='utf-8'?><a b=\"\xC3\xBF\"/>");
    // A malformed declaration gives no encoding, so the lone byte FF is again read as Latin-1.
    EXPECT_EQ(SerializerBase::documentToUtf8("<?xml vencoding1.0\" x=\"y\"?><a b=\"\xFF\"/>"),
              "<?xml vencoding1.0\" x=\"y\"?><a b=\"\xC3\xBF\"/>");
}

// The clipboard holds characters: a document put there and taken back is
// the same bytes, and one another program offers reads as it shows there.
TEST(SerializerBaseTest, DocumentsHeldAsUtf8ComeBackInTheBytesTheyDeclare)
{
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a b=\"Filtr\xE9 \xDF\xBD\xAB\"/>";
    EXPECT_EQ(SerializerBase::documentFromUtf8(SerializerBase::documentToUtf8(latin1)), latin1);
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
    };
    // If a character does not fit the declared Latin-1, the text stays UTF-8 and the declaration
    // is rewritten to say so. An encoding attribute counts only inside the declaration; in a later
    // element it is ordinary content.
    const Case cases[] = {
        {"declared Latin-1", "<?xml version='1.0' encoding='latin1'?><a b=\"\xC3\xA9\"/>",
         "<?xml version='1.0' encoding='latin1'?><a b=\"\xE9\"/>"},
        {"a character Latin-1 lacks", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xC3\xA9\xE2\x82\xAC\"/>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a b=\"\xC3\xA9\xE2\x82\xAC\"/>"},
        {"declared UTF-8", "<?xml version='1.0' encoding='utf-8'?><a b=\"\xC3\xA9\"/>",
         "<?xml version='1.0' encoding='utf-8'?><a b=\"\xC3\xA9\"/>"},
        {"no declaration", "<a b=\"\xC3\xA9\"/>", "<a b=\"\xC3\xA9\"/>"},
        {"plain words", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"encoding past the declaration", "<?xml version='1.0'?><a encoding='latin1' b=\"\xC3\xA9\"/>",
         "<?xml version='1.0'?><a encoding='latin1' b=\"\xC3\xA9\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SerializerBase::documentFromUtf8(c.text), c.bytes);
    }
}

} // namespace
} // namespace tarvik::test
