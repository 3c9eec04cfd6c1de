#pragma once
#include <string>

namespace tarvik {

// The time estimates of the progress dialog. An estimate (elapsed x maximum
// / value, whole seconds) is made at most once per second; a new estimate
// larger (or smaller) than the one shown replaces it only after three in a
// row pointed the same way, except during seconds 1 to 3, at the final
// value, and once the elapsed time has passed the shown estimate.
// Pure state, GUI thread.
class ProgressEstimate {
public:
    static constexpr unsigned long kUnknown = static_cast<unsigned long>(-1);

    // One update at value of maximum, elapsed whole seconds after the start.
    void update(int value, int maximum, unsigned long elapsed);
    unsigned long estimated() const { return displayed_; }
    unsigned long remaining() const { return remaining_; }
    // "%lu:%02lu:%02lu" (1:02:05 for 3725 s); kUnknown gives "Unknown".
    static std::string timeText(unsigned long seconds);

private:
    unsigned long lastEstimateTime_ = 0;
    unsigned long displayed_ = 0;
    unsigned long remaining_ = 0;
    int counter_ = 0;
    static constexpr int kConfirmations = 3;
};

} // namespace tarvik
