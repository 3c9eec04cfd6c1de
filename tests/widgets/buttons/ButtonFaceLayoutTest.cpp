/*
 * Checks pure layout arithmetic: the size a button gets from its label, and the list of copies
 * that spreads a small border image over a larger face. The list begins with the four corners,
 * followed by the strips that fill the edges between them.
 */
#include "widgets/buttons/ButtonFaceLayout.h"

#include <gtest/gtest.h>

using namespace tarvik;
using Copy = ButtonFaceLayout::Copy;

namespace {

TEST(ButtonFaceLayout, SizeFromTheLabelAtBothScales)
{
    EXPECT_EQ(ButtonFaceLayout::buttonSize(40, 13, 1.0), (ButtonFaceLayout::Size{50, 23}));
    EXPECT_EQ(ButtonFaceLayout::buttonSize(80, 26, 2.0), (ButtonFaceLayout::Size{50, 26}));
    EXPECT_EQ(ButtonFaceLayout::toggleButtonSize(30, 14, 44, 13, 1.0), (ButtonFaceLayout::Size{54, 23}));
}

TEST(ButtonFaceLayout, BorderStripsOfATwentyPixelImageOnAFiftyByTwentyThreeFace)
{
    const std::vector<Copy> copies = ButtonFaceLayout::borderCopies(20, 20, 50, 23);
    std::vector<Copy> top;
    std::vector<Copy> left;
    for (const Copy& c : copies) {
        // Corner copies start at source column 0 or 15, so column 3 leaves only the strips.
        if (c.dstY == 0 && c.srcX == 3)
            top.push_back(c);
        if (c.dstX == 0 && c.srcY == 6)
            left.push_back(c);
    }
    ASSERT_EQ(top.size(), 10u);
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].dstX, 5 + 4 * static_cast<int>(i));
        EXPECT_EQ(top[i].width, 4);
        EXPECT_EQ(top[i].height, 5);
    }
    EXPECT_EQ(top.back().dstX, 41);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], (Copy{0, 6, 5, 7, 0, 5}));
    EXPECT_EQ(left[1], (Copy{0, 6, 5, 6, 0, 12}));
    // The last corner keeps its size and sits at 50 - 5 = 45 and 23 - 5 = 18.
    EXPECT_EQ(copies[3], (Copy{15, 15, 5, 5, 45, 18}));
    EXPECT_EQ(copies.size(), 4u + 2 * 10 + 2 * 2);

    // A face whose width leaves a partial strip.
    const std::vector<Copy> narrow = ButtonFaceLayout::borderCopies(20, 20, 16, 12);
    // Between the corners lie 16 - 2 * 5 = 6 pixels: one full strip of 4, then one cut to 2.
    EXPECT_EQ(narrow[4], (Copy{3, 0, 4, 5, 5, 0}));
    EXPECT_EQ(narrow[6], (Copy{3, 0, 2, 5, 9, 0}));
}

} // namespace
