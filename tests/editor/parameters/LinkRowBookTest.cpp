#include "editor/parameters/LinkRowBook.h"
#include "support/PoolTestSupport.h"

#include <gtest/gtest.h>

namespace tarvik::test {
namespace {

// Sorting compares the shown texts as bytes (upper case before lower, a
// prefix first), each direction with the opposite signs; copying keeps the
// order the rows were made in.
TEST(LinkRowBookTest, ComparesTextsAsBytesAndCopiesInCreationOrder)
{
    PoolModule owner("M");
    Parameter* a = owner.add(0, "a");
    Parameter* b = owner.add(1, "b");
    LinkRowBook book;
    const int64_t zulu = book.add(a, b, "zulu", "x");
    const int64_t alpha = book.add(b, a, "Alpha", "yy");
    const int64_t prefix = book.add(a, a, "zul", "y");
    struct Case {
        int64_t first, second;
        int column;
        int ascending, descending;
    };
    const Case cases[] = {
        {alpha, zulu, 0, -1, 1},   // 'A' (65) before 'z' (122)
        {prefix, zulu, 0, -1, 1},  // a proper prefix is smaller
        {zulu, zulu, 0, 0, 0},
        {zulu, alpha, 1, -1, 1},   // column 1: "x" before "yy"
        {99, prefix, 1, -1, 1},    // a missing row reads as empty
    };
    for (const Case& c : cases) {
        EXPECT_EQ(book.compare(c.first, c.second, c.column, true), c.ascending) << c.first << " " << c.second;
        EXPECT_EQ(book.compare(c.first, c.second, c.column, false), c.descending) << c.first << " " << c.second;
    }
    EXPECT_EQ(book.copyText(), "zulu -> x\nAlpha -> yy\nzul -> y\n");

    // Counts: a link to itself counts twice; erased rows give theirs back
    // and their ids are not handed out again.
    EXPECT_EQ(book.useCount(a), 4);
    EXPECT_TRUE(book.erase(prefix));
    EXPECT_FALSE(book.erase(prefix));
    EXPECT_EQ(book.useCount(a), 2);
    EXPECT_TRUE(book.erase(zulu));
    EXPECT_TRUE(book.erase(alpha));
    EXPECT_EQ(book.useCount(a), 0);
    EXPECT_EQ(book.add(a, b, "s", "t"), 3);
    EXPECT_EQ(book.rowsOwnedBy({&owner}), std::vector<int64_t>{3});
}

} // namespace
} // namespace tarvik::test
