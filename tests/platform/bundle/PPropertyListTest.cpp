/*
 * Exercises the parser that turns property list text into one flat top dictionary, first with a
 * valid list and then with texts it has to refuse. Refusals must come with a reason, also for very
 * deep nesting and for texts cut inside a character, where a careless parser would crash instead
 * of failing.
 */
#include "platform/bundle/PPropertyList.h"
#include "util/GuardedText.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvik {
namespace {

std::string nested(size_t depth)
{
    std::string text = "<plist><dict><key>Deep</key>";
    // Opens all arrays before closing them, so that the text is well formed and depth alone
    // decides whether it is accepted.
    for (size_t i = 0; i < depth; ++i)
        text += "<array>";
    for (size_t i = 0; i < depth; ++i)
        text += "</array>";
    return text + "</dict></plist>";
}

TEST(PPropertyList, ReadsTheTopDictionary)
{
    std::string why;
    auto list = PPropertyList::parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>Rate</key><integer>+48000</integer><key>Gain</key><real>-0.5</real>"
        "<key>On</key><true/><key>Name</key><string>A &amp; B &#x263A;</string>"
        "<key>List</key><array><integer>1</integer></array>"
        "<key>Rate</key><integer>1</integer></dict></plist>",
        why);
    ASSERT_TRUE(list) << why;
    // Six keys are written but Rate occurs twice, which leaves five entries.
    EXPECT_EQ(list->size(), 5u);
    using Type = PPropertyList::Value::Type;
    EXPECT_EQ(list->find("Rate")->integer, 48000);  // the first of equal keys holds
    EXPECT_EQ(list->find("Gain")->real, -0.5);
    EXPECT_EQ(list->find("On")->type, Type::Boolean);
    // The character reference is stored as UTF-8: U+263A becomes the three bytes E2 98 BA.
    EXPECT_EQ(list->find("Name")->text, "A & B \xE2\x98\xBA");
    // An array does not make the list invalid; its entry stays, marked as a type without a
    // readable value.
    EXPECT_EQ(list->find("List")->type, Type::Other);
    EXPECT_EQ(list->find("Missing"), nullptr);
}

TEST(PPropertyList, DeepNestingIsRefusedWithAClearError)
{
    std::string why;
    EXPECT_TRUE(PPropertyList::parse(nested(90), why)) << why;
    // About 135 KB: enough to overflow the stack of a parser that recurses
    // once per level.
    for (size_t depth : {size_t(200), size_t(45000)}) {
        // Without this, the message of the previous depth could satisfy the search below.
        why.clear();
        EXPECT_FALSE(PPropertyList::parse(nested(depth), why)) << depth;
        EXPECT_NE(why.find("nested deeper than"), std::string::npos) << why;
    }
}

TEST(PPropertyList, TextEndingInsideACharacterIsRefused)
{
    // Each text ends in the first byte of a multi-byte UTF-8 character; the
    // parser must not read past the text's end looking for the rest.
    const char* const cases[] = {
        "<plist><dict><key>A</key>\xEF\xBB",
        "<plist><dict><key>A</key><string>x</string></dict></plist>\xE2",
        "<plist><dict><key>A</key><string>x\xF0",
        "<plist><dict><key>A\xC3",
        "<plist><dict a=\"\xE2",
        "<\xE2",
        "\xEF",
        "\xEF\xBB",
        "<plist><!--\xE2",
    };
    // The lead byte tells how much is missing: C3 opens a character of two bytes, E2 and EF one of
    // three, F0 one of four. The cut falls between tags, in content, in a key, an attribute, a tag
    // name and a comment, as these may be scanned by different code.
    for (const char* text : cases) {
        const test::GuardedText guarded(text);
        std::string why;
        // PrintToString escapes the broken bytes, which would otherwise go raw into the test log.
        EXPECT_FALSE(PPropertyList::parse(guarded.view(), why)) << testing::PrintToString(text);
        EXPECT_FALSE(why.empty());
    }
}

TEST(PPropertyList, RefusesWhatIsNotADictionaryList)
{
    // The last two cases break the pairing inside the dictionary: a value without a key, and a key
    // without a value.
    const char* const cases[] = {
        "",
        "<plist/>",
        "<plist><array/></plist>",
        "<plist><dict><string>x</string></dict></plist>",
        "<plist><dict><key>A</key></dict></plist>",
    };
    for (const char* text : cases) {
        std::string why;
        EXPECT_FALSE(PPropertyList::parse(text, why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

} // namespace
} // namespace tarvik
