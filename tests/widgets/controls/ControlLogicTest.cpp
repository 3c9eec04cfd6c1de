#include "widgets/controls/ChoiceWheel.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/LEDState.h"
#include "widgets/controls/parameter/LinkAddress.h"
#include "widgets/controls/PKnob.h"
#include "widgets/controls/Slider.h"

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

TEST(PKnob, DragsStepOncePerEventVerticalFirst)
{
    struct Case {
        int lastX, lastY, x, y, step, expected;
    } cases[] = {
        {10, 10, 10, 9, 5, 5},    // up raises
        {10, 10, 10, 30, 5, -5},  // down lowers, whatever the distance
        {10, 10, 12, 10, 5, 0},   // 2 pixels right: nothing
        {10, 10, 13, 10, 5, 5},   // 3 pixels right raises
        {10, 10, 13, 10, 1, 1},   // ... by 1 with Shift
        {10, 10, 7, 10, 5, -5},   // 3 pixels left lowers
        {10, 10, 0, 9, 5, 5},     // up and far left: vertical wins
        {10, 10, 30, 11, 5, -5},  // down and far right: vertical wins
    };
    for (const Case& c : cases)
        EXPECT_EQ(PKnob::dragDelta(c.lastX, c.lastY, c.x, c.y, c.step), c.expected)
            << c.lastX << "," << c.lastY << " -> " << c.x << "," << c.y;
    // A rotation below one wheel delta changes nothing.
    EXPECT_EQ(PKnob::wheelDelta(60, 120, 5), 0);
    EXPECT_EQ(PKnob::wheelDelta(120, 120, 5), 5);
    EXPECT_EQ(PKnob::wheelDelta(-360, 120, 1), -1);
    EXPECT_EQ(PKnob::wheelDelta(120, 0, 5), 0);
}

TEST(Slider, WheelStepsTowardsTheMaximumValueAndClamps)
{
    struct Case {
        int position, rotation;
        bool shift, reversed;
        int expected;
    } cases[] = {
        {100, 120, false, false, 105}, // horizontal: up raises the position
        {100, -120, false, false, 95},
        {100, 120, false, true, 95},   // vertical: up lowers it (the top is the maximum value)
        {100, -120, false, true, 105},
        {100, 120, true, false, 101},  // Shift: by 1
        {100, 120, true, true, 99},
        {100, 360, false, false, 105}, // several deltas: still one step
        {100, 60, false, false, 100},  // below one delta: unchanged
        {100, -119, false, true, 100},
        {254, 120, true, false, 255},
        {252, 120, false, false, 255}, // clamped at the maximum
        {3, 120, false, true, 0},      // and at the minimum
    };
    for (const Case& c : cases)
        EXPECT_EQ(Slider::wheelTarget(c.position, 0, 255, c.rotation, 120, c.shift, c.reversed), c.expected)
            << c.position << " " << c.rotation << " shift " << c.shift << " reversed " << c.reversed;
    EXPECT_EQ(Slider::wheelTarget(100, 0, 255, 120, 0, false, false), 100);
}

TEST(PKnob, RingRunsThreeHundredDegreesAndFillsFromFourOfTwoFiftyFive)
{
    EXPECT_FLOAT_EQ(PKnob::valueAngle(0, 0, 255), 120.0f);
    EXPECT_FLOAT_EQ(PKnob::valueAngle(255, 0, 255), 60.0f);
    EXPECT_NEAR(PKnob::valueAngle(51, 0, 255), 180.0f, 1e-4);
    EXPECT_FALSE(PKnob::drawsFill(0, 0, 255));
    EXPECT_FALSE(PKnob::drawsFill(3, 0, 255));
    EXPECT_TRUE(PKnob::drawsFill(4, 0, 255));
    EXPECT_FALSE(PKnob::drawsFill(5, 5, 5));  // an empty range draws no fill and does not divide by zero
}

TEST(LED2, BlinkAndTimedFlashFollowTheirCountdowns)
{
    LEDState led;
    led.mode = LEDState::Blink;
    led.blinkOn = true;
    led.timer = 100.0;
    EXPECT_TRUE(led.isLit());
    led.tick(100.0);
    EXPECT_FALSE(led.isLit());
    EXPECT_EQ(led.mode, LEDState::Unlit);
    EXPECT_FALSE(led.blinkOn);
    EXPECT_DOUBLE_EQ(led.timer, 1000.0);

    // Flashed every 100 ms the lamp stays lit; it goes dark on the first
    // tick at least 500 ms after the last flash.
    LEDState clip;
    for (int i = 0; i < 10; ++i) {
        clip.flashFor(500.0);
        clip.tick(100.0);
        EXPECT_TRUE(clip.isLit());
    }
    clip.tick(300.0);
    EXPECT_TRUE(clip.isLit());
    EXPECT_TRUE(clip.tick(100.0));
    EXPECT_FALSE(clip.isLit());

    // The disc: 10 pixels at (1, 1) in a 12 x 12 and in a 12 x 13 LED.
    EXPECT_EQ(LED2::discRect(wxSize(12, 12)), wxRect(1, 1, 10, 10));
    EXPECT_EQ(LED2::discRect(wxSize(12, 13)), wxRect(1, 1, 10, 10));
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
