#pragma once
#include "model/module/DeclaredNodlet.h"

namespace tarvik {

// Narrows a stereo pair towards mono: each output takes its own input with
// the direct gain w/2 + 1/2 and the other input with the opposite gain
// (1 - w)/2, w the "Width" from 0 (mono mix) to 1 (unchanged). No glide.
// Block and step paths.
//
// Threads: process and processSample on the processing thread read "Width"
// once per block or step (one relaxed load, so both gains come from the
// same width); the getters on any thread.
class StereoSqueezer : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.StereoSqueezer";
    enum Pin { Left, Right };
    enum Param { Width };

    StereoSqueezer();

    void process() override;
    void processSample() override;

    double directGain() const { return param(Width).value() * 0.5 + 0.5; }
    double oppositeGain() const { return (1.0 - param(Width).value()) * 0.5; }
};

} // namespace tarvik
