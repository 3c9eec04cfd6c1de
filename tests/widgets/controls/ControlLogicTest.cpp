#include "widgets/controls/ChoiceWheel.h"
#include "widgets/controls/LinkAddress.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

TEST(ChoiceWheel, StepsWithinTheListAndIgnoresSmallRotations)
{
    struct Case {
        int current, count, rotation, expected;
    } cases[] = {
        {2, 5, 120, 1},   // up: previous item
        {2, 5, -120, 3},  // down: next item
        {0, 5, 120, 0},   // up on the first: unchanged
        {4, 5, -120, 4},  // down on the last: unchanged
        {-1, 5, -120, 0}, // down with no selection: the first
        {-1, 5, 120, 0},  // up with no selection: the first too
        {2, 5, 60, 2},    // less than one wheel delta
        {2, 5, -360, 3},  // several deltas still step once
        {-1, 0, -120, -1} // empty list
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChoiceWheel::target(c.current, c.count, c.rotation, 120), c.expected)
            << c.current << " " << c.count << " " << c.rotation;
}

TEST(LinkAddress, OnlyWebAndMailAddressesOpen)
{
    for (const char* good : {"http://example.org", "https://example.org/a?b=c", "HTTPS://EXAMPLE.ORG",
                             "mailto:someone@example.org"})
        EXPECT_TRUE(LinkAddress::isOpenable(good)) << good;
    for (const char* bad : {"", "example.org", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.org",
                            "http:", "http://", "http:///path", "https://exa mple.org", "-e http://x",
                            "mailto:", "smb://server/share", "http://exämple.org"})
        EXPECT_FALSE(LinkAddress::isOpenable(bad)) << bad;
}

} // namespace
