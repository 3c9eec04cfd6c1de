#include "modules/param/pads/XY.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik {

XY::XY()
{
    declare(kTypeId, "XY").removeFlags(FlagPresets).addFlags(FlagStepByStep);
    pins(SignalSample, std::vector<std::string>{}, std::vector<std::string>{"X [0,1]", "Y [0,1]"});
    param(X, "X").range(0, 1).value(0.5).step(0.01).decimals(3).control(Control::Slider);
    param(Y, "Y").range(0, 1).value(0.5).step(0.01).decimals(3).control(Control::Slider)
        .onChange([this](Parameter* p) {
            if (p)
                y_.store(param(Y).value(), std::memory_order_relaxed);
        });
    // Switching the origin (or reading it with the rest) turns the output
    // over; "Y" itself keeps its value, and so does the cursor.
    boolParam(OriginAtBottom, "Origin at bottom left")
        .onChange([this] {
            const double y = param(Y).value();
            y_.store(param(OriginAtBottom).flag() ? 1.0 - y : y, std::memory_order_relaxed);
        });
}

void XY::process()
{
    const uint32_t n = blockSize();
    std::fill(out(XOut), out(XOut) + n, static_cast<Sample>(x()));
    std::fill(out(YOut), out(YOut) + n, static_cast<Sample>(y()));
}

void XY::processSample()
{
    stepOut(XOut) = static_cast<Sample>(x());
    stepOut(YOut) = static_cast<Sample>(y());
}

} // namespace tarvik
