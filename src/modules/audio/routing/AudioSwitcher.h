#pragma once
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/routing/OutputSwitch.h"

#include <atomic>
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
// Threads: parameterChanged on the thread that sets a parameter: it notes
// the selection and fade setting in atomics, which process takes at its
// next block, and publishes the selection; process on the processing
// thread, which owns the switch and never announces parameters itself (a
// program change queues the command "AUDIOSWITCHER_publish", which publishes
// on the GUI thread); initialize and dspInfoChanged while no block runs.
class AudioSwitcher : public DeclaredNodlet {
public:
    static constexpr const char* kTypeId = "com.tarvik.AudioSwitcher";
    enum Param { ActiveOutput = 0 };  // then the mode of output k at id k
    enum MIDIPin { ProgramChanges };  // MIDI input

    AudioSwitcher();

    void initialize() override;
    void dspInfoChanged() override;
    void parameterChanged(int32_t id, Parameter* p) override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void process() override;

    int32_t getOutputCount() const { return outputs_; }
    bool isStereo() const { return stereo_; }
    // The output selected last (by a parameter or a program change).
    int32_t getActiveOutput() const { return selected_.load(std::memory_order_relaxed); }
    bool usesFades() const { return param(fadeId_).flag(); }
    int32_t fadeParameterId() const { return fadeId_; }

protected:
    // outputs (pairs in stereo) 1..128; the fade parameter takes fadeId.
    AudioSwitcher(int32_t outputs, bool stereo, int32_t fadeId, const std::string& type);

private:
    // Any thread but processing: selects output for the next block.
    void select(int32_t output);
    // Writes the selected output into "Active Output" and the mode
    // parameters and tells their listeners (not this module). Not on the
    // processing thread: announcing allocates.
    void publish();
    // Processing thread: asks the GUI thread to publish.
    void queuePublish();

    int32_t outputs_;
    bool stereo_;
    int32_t fadeId_;
    std::atomic<int32_t> selected_{0};
    std::atomic<bool> switchPending_{false};
    // -1 nothing; else bit 0 the fade setting, bit 1 cancel running fades.
    std::atomic<int32_t> fadeRequest_{-1};

    // Owned by the processing thread.
    OutputSwitch switch_;
    uint64_t lastProcessedStamp_ = 0;
};

} // namespace tarvik
