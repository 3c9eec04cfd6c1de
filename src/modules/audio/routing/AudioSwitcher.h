#pragma once
#include "model/module/Nodlet.h"
#include "modules/audio/routing/OutputSwitch.h"

#include <cstdint>

namespace tarvik {

// Sends one audio input to exactly one of 16 outputs, the active output;
// the others are silent. The active output follows "Active Output", a
// per-output mode parameter set to 0 ("Processing Mode Output k"), or a MIDI
// program change (any channel). Every switch is published back into the
// parameters, so the mode parameters read 0 for the active output and 1 for
// the others. With "Use fade windows" a switch cross-fades over the DSP
// settings' 6 ms fade table. Block processing only.
//
// The sized switchers (AudioSwitcher2) share this processing through the
// protected constructor.
//
// Threads: parameterChanged on the thread that sets a parameter (plain
// fields, no lock); process on the processing thread; initialize and
// dspInfoChanged while no block runs.
class AudioSwitcher : public Nodlet {
public:
    AudioSwitcher();

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int32_t id, Parameter* p) override;
    void process() override;

    int32_t getOutputCount() const { return outputs_; }
    bool isStereo() const { return stereo_; }
    int32_t getActiveOutput() const { return switch_.active(); }
    bool usesFades() const { return switch_.useFades(); }
    int32_t fadeParameterId() const { return fadeId_; }

protected:
    // outputs (pairs in stereo) 1..128; the fade parameter takes fadeId.
    AudioSwitcher(int32_t outputs, bool stereo, int32_t fadeId, const std::string& type);

private:
    void switchTo(int32_t output);
    // Writes the active output into "Active Output" and the mode parameters
    // and tells their listeners (not this module).
    void publish();

    int32_t outputs_;
    bool stereo_;
    int32_t fadeId_;
    OutputSwitch switch_;
    uint64_t lastProcessedStamp_ = 0;
};

} // namespace tarvik
