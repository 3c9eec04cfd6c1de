/*
 * Checks how OSC addresses find their methods: first the matching of one pattern against one name,
 * then dispatch over a tree of containers and methods. Dispatch returns a linked list of callback
 * nodes taken from a fixed pool, and the caller has to give them back. The tests tell the nodes
 * apart by their user data, which here points to short strings.
 */
#include "osc/server/OSCAddressSpace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

TEST(OSCAddressSpaceTest, PatternsMatchAsOSCAddressPatterns)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // Some rows are easy to misread. A leading ! negates the set, so "!bc" passes because ! is not
    // a. The set [a-c] also accepts the dash itself. {a,ab}c must try the second choice after the
    // first leaves "bc" over. An unclosed brace or a lone closing bracket matches nothing, not
    // even the same text.
    const Case cases[] = {
        {"osc_[0-9]", "osc_5", true},   {"osc_[0-9]", "osc_x", false}, {"[!a]bc", "!bc", true},
        {"[!a]bc", "xbc", true},        {"[!a]bc", "abc", false},      {"[a-c]", "-", true},
        {"[a-c]", "b", true},           {"[a-c]", "d", false},         {"{foo,bar}baz", "foobaz", true},
        {"{foo,bar}baz", "barbaz", true}, {"{foo,bar}baz", "baz", false}, {"{a,ab}c", "abc", true},
        {"a?c", "abc", true},           {"a?c", "ac", false},          {"x*", "x", true},
        {"x*", "xyz", true},            {"a\\*", "a*", true},          {"a\\*", "ab", false},
        {"Play", "play", false},        {"*a*b", "xaxxb", true},       {"{a", "a", false},
        {"a]", "a]", false},            {"", "", true},                {"*", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSCAddressSpace::patternMatch(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(OSCAddressSpaceTest, ManyStarsDoNotBacktrackExponentially)
{
    // A backtracking matcher takes longer than the age of the universe here.
    std::string pattern;
    for (int i = 0; i < 60; ++i)
        pattern += "*a";
    pattern += "b";
    // The name has no b, so the full pattern must fail whichever way the 60 stars share out the
    // 900 letters. Without the final b, 60 of the letters are enough for a match.
    const std::string name(900, 'a');
    EXPECT_FALSE(OSCAddressSpace::patternMatch(pattern, name));
    EXPECT_TRUE(OSCAddressSpace::patternMatch(pattern.substr(0, pattern.size() - 1), name));
}

// Only its address is needed: dispatch collects callbacks without calling them, and the tests read
// the nodes' user data.
void record(const char*, void* userData, size_t, const uint8_t*, OSCTimeTag, const sockaddr_in*)
{
    (void)userData;
}

std::vector<std::string> order(OSCCallbackNode* list, OSCCallbackPool& pool)
{
    std::vector<std::string> out;
    while (list) {
        out.push_back(static_cast<const char*>(list->userData));
        // The link is read before give(), since from then on the node belongs to the pool.
        OSCCallbackNode* next = list->next;
        pool.give(list);
        list = next;
    }
    return out;
}

TEST(OSCAddressSpaceTest, DispatchFindsEveryMatchLastFoundFirst)
{
    OSCContainer root;
    OSCContainer* a = OSCAddressSpace::newContainer("A", &root);
    OSCContainer* b = OSCAddressSpace::newContainer("B", &root);
    OSCContainer* c = OSCAddressSpace::newContainer("C", &root);
    char inA[] = "A", inC[] = "C", first[] = "first", second[] = "second", play[] = "play";
    OSCAddressSpace::newMethod("Frequency", a, &record, inA);
    OSCAddressSpace::newMethod("Gain", b, &record, inA);
    OSCAddressSpace::newMethod("Frequency", c, &record, inC);
    OSCAddressSpace::newMethod("play", &root, &record, play);
    OSCCallbackPool pool;

    // A is searched before C and each find goes to the front of the list, so C comes out first.
    // Gain in B shares A's user data but has another name and must not appear.
    EXPECT_EQ(order(OSCAddressSpace::dispatch("*/Frequency", &root, pool), pool), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(order(OSCAddressSpace::dispatch("play", &root, pool), pool), (std::vector<std::string>{"play"}));
    EXPECT_EQ(OSCAddressSpace::dispatch("Play", &root, pool), nullptr);
    // A container is no method; a slash inside braces still separates segments.
    EXPECT_EQ(OSCAddressSpace::dispatch("A", &root, pool), nullptr);
    // Split at the slash, the first segment is "{A", whose brace never closes, so it matches no
    // container.
    EXPECT_EQ(OSCAddressSpace::dispatch("{A/B}/Frequency", &root, pool), nullptr);

    OSCAddressSpace::newMethod("Listen", b, &record, first);
    OSCAddressSpace::addMethodCallback(b, "Listen", &record, second);
    EXPECT_EQ(order(OSCAddressSpace::dispatch("B/Listen", &root, pool), pool),
              (std::vector<std::string>{"second", "first"}));
    // order() returned each node it read, so the pool must be full again.
    EXPECT_EQ(pool.freeCount(), OSCCallbackPool::kNodes);

    // This user data was never added to Listen, so both callbacks stay. The method itself goes
    // only when its last callback is removed.
    OSCAddressSpace::removeMethodCallback(b, "Listen", inC);
    EXPECT_EQ(b->methods.at("Listen")->userData.size(), 2u);
    OSCAddressSpace::removeMethodCallback(b, "Listen", first);
    OSCAddressSpace::removeMethodCallback(b, "Listen", second);
    EXPECT_FALSE(b->methods.count("Listen"));

    EXPECT_EQ(OSCAddressSpace::getContainerPath(c), "/C/");
    EXPECT_EQ(OSCAddressSpace::newContainer("x/y", &root), nullptr);
    OSCAddressSpace::removeChildContainer(&root, b);
    std::vector<std::string> names;
    for (const auto& child : root.children)
        names.push_back(child->name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
}

TEST(OSCAddressSpaceTest, AMethodAddedTwiceReplacesTheFirstButIsListedTwice)
{
    OSCContainer root;
    char one[] = "1", two[] = "2";
    OSCAddressSpace::newMethod("m", &root, &record, one);
    OSCAddressSpace::newMethod("m", &root, &record, two);
    // The list of names and the map of methods are kept separately: the second add appends a name
    // but replaces the map entry, and one removal takes out one name and that entry.
    EXPECT_EQ(root.methodNames, (std::vector<std::string>{"m", "m"}));
    EXPECT_EQ(root.methods.at("m")->userData.front(), static_cast<void*>(two));
    OSCAddressSpace::removeMethod(&root, "m");
    EXPECT_EQ(root.methodNames, (std::vector<std::string>{"m"}));
    EXPECT_TRUE(root.methods.empty());
}

TEST(OSCAddressSpaceTest, AnEmptyPoolLeavesCallbacksOut)
{
    OSCContainer root;
    char datum[] = "x";
    // 150 must stay above kNodes, or the pool would not run dry and the count below would be
    // wrong.
    for (int i = 0; i < 150; ++i)
        OSCAddressSpace::newMethod("m" + std::to_string(i), &root, &record, datum);
    OSCCallbackPool pool;
    OSCCallbackNode* list = OSCAddressSpace::dispatch("m*", &root, pool);
    size_t count = 0;
    for (OSCCallbackNode* n = list; n; n = n->next)
        ++count;
    EXPECT_EQ(count, OSCCallbackPool::kNodes);
    // The list is counted before this call, because the nodes go back to the pool as a whole.
    pool.giveList(list);
    EXPECT_EQ(pool.freeCount(), OSCCallbackPool::kNodes);
}

} // namespace
} // namespace tarvik
