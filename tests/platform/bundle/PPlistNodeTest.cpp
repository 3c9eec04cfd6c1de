/*
 * Builds a property list tree, writes it as XML, parses that text again and compares both the
 * values and the second XML form with the first. A second test feeds texts that are XML-like but
 * no valid property list and expects a refusal with a reason.
 */
#include "platform/bundle/PPlistNode.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(PPlistNode, ATreeSurvivesItsXmlForm)
{
    PPlistNode root;
    // Markup characters must be escaped, and so must the carriage return: an XML parser turns a
    // plain "\r\n" into "\n".
    root.set("name", PPlistNode::text("A <b> & c\r\n"));
    root.set("count", PPlistNode::integer(-42));
    // 0.1 has no exact binary form, so the equality check below holds only if enough digits are
    // written.
    root.set("gain", PPlistNode::real(0.1));
    root.set("on", PPlistNode::boolean(true));
    // The length is passed because the data starts with a zero byte, which would otherwise end the
    // string at once.
    root.set("blob", PPlistNode::data(std::string("\0\xFF\x01", 3)));
    PPlistNode list(PPlistNode::Type::Array);
    list.append(PPlistNode::text("x"));
    list.append(PPlistNode(PPlistNode::Type::Dict));
    root.set("list", list);

    PPlistNode back;
    std::string why;
    ASSERT_TRUE(PPlistNode::parse(root.toXml(), back, why)) << why;
    EXPECT_EQ(back.toXml(), root.toXml());
    EXPECT_EQ(back.find("name")->textValue(), "A <b> & c\r\n");
    EXPECT_EQ(back.find("count")->integerValue(), -42);
    EXPECT_EQ(back.find("gain")->realValue(), 0.1);
    EXPECT_TRUE(back.find("on")->boolValue());
    EXPECT_EQ(back.find("blob")->textValue(), std::string("\0\xFF\x01", 3));
    ASSERT_EQ(back.find("list")->items().size(), 2u);
    EXPECT_EQ(back.entries().front().first, "name") << "keys keep their order";
}

TEST(PPlistNode, TextsThatAreNoPropertyListAreRefused)
{
    // In order: a key without a value, a value without a key, trailing characters after a number,
    // a date that is none, no root value, and a text that breaks off.
    const char* const texts[] = {
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>x</string></dict></plist>",
        "<plist><dict><key>a</key><integer>1x</integer></dict></plist>",
        "<plist><date>now</date></plist>",
        "<plist></plist>",
        "<plist><dict>",
    };
    for (const char* text : texts) {
        PPlistNode out;
        std::string why;
        EXPECT_FALSE(PPlistNode::parse(text, out, why)) << text;
        EXPECT_FALSE(why.empty());
    }
}

} // namespace
} // namespace tarvik
