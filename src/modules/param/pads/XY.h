#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>

namespace tarvik {

// "XY": a two-axis pad. The outputs carry "X" and "Y" (0..1) as constant
// signals. "Origin at bottom left" changes how the pad maps its pixels to
// "Y"; switching it, and every report of all parameters while it is on,
// puts out 1 - "Y", while a change of "Y" alone is put out as it is.
//
// Threads: parameterChanged on the reporting thread (GUI, OSC receive, a
// processing thread through links) stores the two values in atomics
// (relaxed: one number each) that processing reads.
class XY : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.XY";
    enum OutPin { XOut, YOut };
    enum Param { X, Y, OriginAtBottom };

    XY();

    void process() override;
    void processSample() override;

    // The values the outputs carry.
    double x() const { return param(X).value(); }
    double y() const { return y_.load(std::memory_order_relaxed); }
    // The parameters, for the panel.
    double parameterX() const { return param(X).value(); }
    double parameterY() const { return param(Y).value(); }
    bool originAtBottom() const { return param(OriginAtBottom).flag(); }

private:
    std::atomic<double> y_{0.5};
};

} // namespace tarvik
