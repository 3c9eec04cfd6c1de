#include "widgets/dialogs/MessageDialog.h"
#include "widgets/progress/ProgressEstimate.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

TEST(ProgressEstimate, EstimatesNeedThreeConfirmationsOutsideTheFirstSeconds)
{
    ProgressEstimate e;
    e.update(10, 100, 1); // seconds 1 to 3 take every estimate
    EXPECT_EQ(e.estimated(), 10u);
    e.update(25, 100, 5); // larger: first of three
    e.update(30, 100, 6);
    EXPECT_EQ(e.estimated(), 10u);
    e.update(99, 100, 6); // same second: no new estimate
    EXPECT_EQ(e.estimated(), 10u);
    e.update(35, 100, 7); // third in a row
    EXPECT_EQ(e.estimated(), 20u);
    EXPECT_EQ(e.remaining(), 13u);

    ProgressEstimate late;
    late.update(50, 100, 10); // past the shown estimate (0): taken at once
    EXPECT_EQ(late.estimated(), 20u);
    late.update(100, 100, 11); // the final value is always taken
    EXPECT_EQ(late.estimated(), 11u);
    EXPECT_EQ(late.remaining(), 0u);

    EXPECT_EQ(ProgressEstimate::timeText(3725), "1:02:05");
    EXPECT_EQ(ProgressEstimate::timeText(0), "0:00:00");
    EXPECT_EQ(ProgressEstimate::timeText(ProgressEstimate::kUnknown), "Unknown");
}

class FakeAlert : public nodlet::MessageDialog::Alert {
public:
    explicit FakeAlert(int buttons) : buttons_(buttons) {}
    int buttonCount() const override { return buttons_; }
    void pressFirstButton() override { ++presses; }
    int presses = 0;

private:
    int buttons_;
};

// A single-button alert closes by itself, an error as well as a notice; a
// question with "Cancel" is never answered on the user's behalf, nor an
// alert without a button.
TEST(MessageDialog, SingleButtonAlertsPressOKOnceAfterTheTimeout)
{
    struct Case {
        int kind;
        int twoButtons;
        int buttons;
        int expectedPresses;
    } cases[] = {
        {nodlet::MessageDialog::Information, 0, 1, 1},
        {nodlet::MessageDialog::Error, 0, 1, 1},
        {nodlet::MessageDialog::Warning, 0, 1, 1},
        {nodlet::MessageDialog::Information, 1, 2, 0},
        {nodlet::MessageDialog::Error, 1, 2, 0},
        {nodlet::MessageDialog::Information, 0, 0, 0},
    };
    for (const Case& c : cases) {
        nodlet::MessageDialog record("Nodlet", "text", c.kind, c.twoButtons);
        FakeAlert alert(c.buttons);
        record.autoClose = true;
        record.timeout = nodlet::MessageDialog::kTimeoutMs;
        record.onGuiIdle(100.0); // before the alert is up: counts, presses nothing
        record.alert->handle = &alert;
        for (int i = 0; i < 73; ++i)
            record.onGuiIdle(1000.0 / 15.0);
        EXPECT_EQ(alert.presses, 0) << "before the timeout, kind " << c.kind;
        for (int i = 0; i < 100; ++i)
            record.onGuiIdle(1000.0 / 15.0);
        EXPECT_EQ(alert.presses, c.expectedPresses) << "kind " << c.kind << " buttons " << c.buttons;
    }

    // At the tick that reaches the timeout; dismissed before it, never.
    nodlet::MessageDialog exact("Nodlet", "text", nodlet::MessageDialog::Information, 0);
    FakeAlert alert(1);
    exact.autoClose = true;
    exact.timeout = nodlet::MessageDialog::kTimeoutMs;
    exact.alert->handle = &alert;
    exact.onGuiIdle(4999.0);
    EXPECT_EQ(alert.presses, 0);
    exact.onGuiIdle(1.0);
    EXPECT_EQ(alert.presses, 1);
    nodlet::MessageDialog dismissed("Nodlet", "text", nodlet::MessageDialog::Information, 0);
    dismissed.autoClose = true;
    dismissed.timeout = nodlet::MessageDialog::kTimeoutMs;
    dismissed.alert->handle = &alert;
    dismissed.onGuiIdle(1000.0);
    dismissed.alert->handle = nullptr;
    dismissed.onGuiIdle(10000.0);
    EXPECT_EQ(alert.presses, 1);
}

} // namespace
} // namespace tarvik
