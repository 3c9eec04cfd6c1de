/*
 * Computes a steadied total and remaining time for a task from its progress so far. 25 of 100
 * after 10 s gives an estimate of 40 s, and once that is accepted 30 s remain.
 */
#include "widgets/progress/ProgressEstimate.h"

#include <cstdio>

namespace tarvik {

void ProgressEstimate::update(int value, int maximum, unsigned long elapsed)
{
    // Avoids a division by zero; the earlier figures stay.
    if (value == 0)
        return;
    if (elapsed > lastEstimateTime_ || value == maximum) {
        lastEstimateTime_ = elapsed;
        const auto estimate = static_cast<unsigned long>(static_cast<double>(elapsed) * maximum / value);
        // The counter's sign is the direction of the run: an equal estimate, or one the other way,
        // sets it back to 0.
        if (estimate > displayed_ && counter_ >= 0)
            ++counter_;
        else if (estimate < displayed_ && counter_ <= 0)
            --counter_;
        else
            counter_ = 0;
        if (counter_ >= kConfirmations || counter_ <= -kConfirmations || value == maximum ||
            elapsed > displayed_ || (elapsed >= 1 && elapsed <= 3)) {
            displayed_ = estimate;
            counter_ = 0;
        }
    }
    remaining_ = displayed_ > elapsed ? displayed_ - elapsed : 0;
}

std::string ProgressEstimate::timeText(unsigned long seconds)
{
    if (seconds == kUnknown)
        return "Unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%lu:%02lu:%02lu", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

} // namespace tarvik
