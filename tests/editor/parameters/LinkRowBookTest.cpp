#include "editor/parameters/LinkRowBook.h"
#include "support/PoolTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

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

// A chain of modules, each parameter linked to the next module's, leaves the
// window module by module: each module's rows are found among its own, so
// twice the modules read twice the rows, not four times. A row linking a
// module to itself is answered once, and an erased row no longer.
TEST(LinkRowBookTest, FindsAnOwnersRowsAmongItsOwn)
{
    auto chain = [](int n) {
        std::vector<std::unique_ptr<PoolModule>> modules;
        std::vector<Parameter*> parameters;
        for (int i = 0; i < n; ++i) {
            modules.push_back(std::make_unique<PoolModule>("M" + std::to_string(i)));
            parameters.push_back(modules.back()->add(0, "p"));
        }
        LinkRowBook book;
        for (int i = 0; i + 1 < n; ++i)
            book.add(parameters[i], parameters[i + 1], "s", "t");
        const int64_t self = book.add(parameters[0], parameters[0], "s", "t");
        EXPECT_EQ(book.rowsOwnedBy({modules[0].get()}), (std::vector<int64_t>{0, self}));
        EXPECT_EQ(book.rowsOwnedBy({modules[2].get(), modules[1].get()}), (std::vector<int64_t>{0, 1, 2}));
        book.erase(1);
        EXPECT_EQ(book.rowsOwnedBy({modules[2].get()}), std::vector<int64_t>{2});
        const std::size_t before = book.rowsRead();
        for (const auto& m : modules)
            for (int64_t id : book.rowsOwnedBy({m.get()}))
                book.erase(id);
        EXPECT_EQ(book.size(), 0u);
        return book.rowsRead() - before;
    };
    const std::size_t few = chain(200);
    const std::size_t many = chain(400);
    EXPECT_LE(many, 2 * few + 2) << few << ", " << many;
}

} // namespace
} // namespace tarvik::test
