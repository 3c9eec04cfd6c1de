/*
 * Checks that the build option NODLET_DISCRETE selects 8-byte samples and their variant name, and
 * otherwise 4-byte samples.
 */
#include "model/module/Sample.h"

#include <gtest/gtest.h>

#include <string>

TEST(Sample, VariantCarriesSampleWidth)
{
#ifdef NODLET_DISCRETE
    EXPECT_EQ(sizeof(tarvik::Sample), 8u);
    EXPECT_EQ(std::string(tarvik::kVariantName), "Nodlet64");
#else
    EXPECT_EQ(sizeof(tarvik::Sample), 4u);
    EXPECT_EQ(std::string(tarvik::kVariantName), "Nodlet32");
#endif
}
