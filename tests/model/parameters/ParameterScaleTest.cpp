/*
 * Checks ParameterScale's conversions with literal numbers: positions to values and back for six
 * curves, choice indices, and integer texts. The functions are called without an object, so the
 * tests share no state.
 */
#include "model/parameters/ParameterScale.h"

#include "model/parameters/Parameter.h"

#include <gtest/gtest.h>

using tarvik::Parameter;
using tarvik::ParameterScale;

// Every curve that maps back must give the position it was asked for, so a
// link (position out, value in) neither drifts nor jumps.
TEST(ParameterScale, CurvesMapPositionsBackToThemselves)
{
    struct Case {
        int curve;
        double userMin;
        double userMax;
    };
    const Case cases[] = {
        {Parameter::CurveLinear, -1.0, 3.0},     {Parameter::CurveSquare, 0.0, 10.0},
        {Parameter::CurveCube, 0.0, 2.0},        {Parameter::CurveAmplitudeCube, 0.0, 1.0},
        {Parameter::CurveFrequency, 20.0, 20480.0}, {Parameter::CurveDecibel, -60.0, 12.0},
    };
    for (const Case& c : cases) {
        for (double position : {0.0, 0.25, 0.5, 1.0}) {
            SCOPED_TRACE(testing::Message() << "curve " << c.curve << " position " << position);
            double value = 0.0;
            ASSERT_TRUE(ParameterScale::valueAt(c.curve, c.userMin, c.userMax, position, value));
            EXPECT_NEAR(ParameterScale::positionOf(c.curve, c.userMin, c.userMax, value), position, 1e-9);
        }
    }
    // An unknown curve is refused through the return value and leaves the output as it was, so the
    // caller keeps its old value.
    double untouched = 7.0;
    EXPECT_FALSE(ParameterScale::valueAt(99, 0.0, 1.0, 0.5, untouched));
    EXPECT_EQ(untouched, 7.0);
    // An empty range would divide 0 by 0; it answers position 0.
    EXPECT_EQ(ParameterScale::positionOf(Parameter::CurveLinear, 2.0, 2.0, 2.0), 0.0);
}

TEST(ParameterScale, ChoicesStayInsideTheList)
{
    EXPECT_EQ(ParameterScale::choiceAt(0.0, 4), 0u);
    // 0.99 * 4 = 3.96 truncates to index 3; 1.0 * 4 would be one past the end and is held at 3.
    EXPECT_EQ(ParameterScale::choiceAt(0.99, 4), 3u);
    EXPECT_EQ(ParameterScale::choiceAt(1.0, 4), 3u);
    EXPECT_EQ(ParameterScale::choiceAt(-0.5, 4), 3u);
    // Steps saturate at both ends: 1 + 10 stops at 3, 2 - 10 stops at 0.
    EXPECT_EQ(ParameterScale::choiceStepped(1, 10, 4), 3u);
    EXPECT_EQ(ParameterScale::choiceStepped(2, -10, 4), 0u);
    // The last index sits at 1.0, so index 2 of 5 is 2 / 4. A single entry and index -1 both
    // answer 0.
    EXPECT_EQ(ParameterScale::choicePosition(2, 5), 0.5);
    EXPECT_EQ(ParameterScale::choicePosition(0, 1), 0.0);
    EXPECT_EQ(ParameterScale::choicePosition(-1, 5), 0.0);
}

TEST(ParameterScale, IntegerTextsAreClampedAndLenient)
{
    EXPECT_EQ(ParameterScale::parseInteger("42abc"), 42);
    EXPECT_EQ(ParameterScale::parseInteger("abc"), 0);
    EXPECT_EQ(ParameterScale::parseInteger("99999999999"), INT32_MAX);
    EXPECT_EQ(ParameterScale::parseInteger("-99999999999"), INT32_MIN);
    EXPECT_EQ(ParameterScale::integerText(-12), "-12");
}
