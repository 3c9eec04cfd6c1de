#pragma once
#include "model/events/MIDIEvent.h"
#include "model/module/WrapperNodlet.h"
#include "util/threads/MutexOLD.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SpeexResamplerState_;

namespace tarvik {

class DSPInfo;
class NodletGroup;

// Wraps one group and runs it under DSP settings of its own: resampling mode
// (the outer rate and block size times a rate factor, audio resampled both
// ways, MIDI offsets rescaled) or 1-sample mode (block size 1, so a feedback
// cycle inside is delayed by one sample). The adapter takes the group's place
// in the parent and shows the group's name, pins and parameters.
//
// 1-sample mode runs the group as one inner block of a single sample per
// outer sample, so cycles inside read the previous sample.
//
// Resampling carries what the resamplers have not consumed and what they
// have not produced yet from block to block, so no input is dropped and no
// sample repeated; the price is a latency of at most a few samples.
//
// Threads: construction, init, setRateFactor, dspInfoChanged and the
// forwarded operations run on the GUI thread; process and the step
// operations on the thread that evaluates the adapter. The lock "DSPA" is
// held by setRateFactor for a whole rebuild; processing only tries it and
// outputs silence for a block in which it is held.
class DSPAdapter : public WrapperNodlet {
public:
    // Inner settings for a group running at factor under outer (resampling)
    // or at block size 1 (1-sample mode). Null, with a message, when the
    // product is not a rate or block size the engine accepts: running at a
    // replaced rate would give the wrong ratio.
    static std::unique_ptr<DSPInfo> makeInnerSettings(const DSPInfo& outer, bool resampling,
                                                      double factor, std::string& message);

    // The group must already be out of its parent. prototype: the inner
    // settings (makeInnerSettings); copied, the caller keeps it. Throws
    // InstantiationException when prototype is null. adopt: the group is
    // reset to the inner settings at once; else adoptGroup() does it later.
    DSPAdapter(NodletContext* context, NodletGroup* group, const DSPInfo* prototype,
               bool resampling, double factor, bool adopt = true);
    ~DSPAdapter() override;

    // Connectors from the group's pins, pin names, resampling state. False
    // (logged) when the inner settings do not match outer x factor.
    bool init(NodletContext* context, DSPInfo* dsp) override;
    // Changes the factor while processing may run (resampling mode only).
    // False, with a message to the user, when the factor is refused; the
    // adapter then keeps its factor.
    bool setRateFactor(double factor);
    NodletGroup* getGroup() const { return group_; }
    // Resets the group to the inner settings and marks it the adapter's: a
    // walk that still runs the group as a module of the patch must not
    // run it after this (the commands do it in a step that fences both).
    void adoptGroup();
    // The unadapt command takes the group back; the adapter then leaves it.
    NodletGroup* releaseGroup();
    bool isResampling() const { return resampling_; }
    double getRateFactor() const { return factor_; }
    DSPInfo* getInnerSettings() const { return inner_.get(); }
    const DSPInfo* getRunSettings() const override { return inner_.get(); }
    int32_t getResamplerQuality() const { return quality_; }
    uint64_t getInnerStamp() const { return innerStamp_; }
    // True while new outer settings make the factor impossible: the group
    // does not run and the outputs are silent.
    bool isSuspended() const { return suspended_; }

    // Saved form
    // Attributes of the saved element in writing order (values as text).
    std::vector<std::pair<std::string, std::string>> savedAttributes() const;
    // The mode and factor of a saved element. "mode" ("resampling" or
    // "1sample") decides when present; files without it keep the old rule:
    // a missing, unparsable or 1 "sampleRateMultiplier" is 1-sample mode.
    static void readSavedMode(const std::map<std::string, std::string>& attributes,
                              bool& resampling, double& factor);
    // Keys of the group properties that also carry the mode (preSave).
    static const char* const kModeProperty;
    static const char* const kFactorProperty;
    // Marks the mode and factor in the group's properties so that the saved
    // group carries them too; postLoad takes them off again.
    void preSave() override;
    void postLoad() override;
    // The framework's save and load steps: the adapter's hook, then the
    // group's steps (which carry on to its children).
    void prepareSave() override;
    void finishLoad() override;
    // Reads the mode from group properties written by preSave; false when
    // there are none.
    static bool readModeProperties(NodletGroup* group, bool& resampling, double& factor);

    // Module operations
    void process() override;
    void beginSampleRun() override;
    void processSample() override;
    void endSampleRun() override;
    void dspInfoChanged() override;
    void start() override;
    void stop() override;
    void offlineChanged() override;

    // The group's side (WrapperNodlet forwards the rest)
    Nodlet* wrapped() const override;
    // Preset commands ("QXN_preset_*", "QXN_presets_*") run on the group;
    // every other command on the adapter.
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void setUID(const std::string& uid) override;
    void setParentGroup(NodletGroup* parent) override;

protected:
    // Capability 256 is never offered.
    int32_t neverOffered() const override { return 256; }

private:
    // One direction of one audio channel: samples waiting for the resampler
    // and resampled samples waiting to be used.
    struct Lane {
        std::vector<float> pending;
        size_t pendingCount = 0;
        std::vector<float> ready;
        size_t readyCount = 0;
    };

    void buildResamplingState();
    void freeResamplingState();
    void applyInnerSettings(std::unique_ptr<DSPInfo> settings);
    // Resamples count samples of in through lane; then writes exactly want
    // samples to out, silence first when fewer are ready.
    static void runLane(SpeexResamplerState_* resampler, uint32_t channel, Lane& lane,
                        const float* in, uint32_t count, float* out, uint32_t want);
    void processSteps();
    void processResampled(bool stepInput);
    void cleanUp();

    NodletGroup* group_;
    std::unique_ptr<DSPInfo> inner_;
    SpeexResamplerState_* inputResampler_ = nullptr;
    SpeexResamplerState_* outputResampler_ = nullptr;
    uint64_t innerStamp_ = 0;
    bool resampling_;
    double factor_;
    std::vector<Sample> innerInputBlock_;
    LaneArray<Sample*> innerInputs_;
    LaneArray<std::vector<MIDIEvent>> innerMIDI_;
    MutexOLD lock_{"DSPA"};
    int32_t quality_ = 4;
    std::vector<float> innerScratch_;
    std::vector<float> outerScratch_;
    bool stepLockHeld_ = false;
    bool suspended_ = false;
    std::vector<Lane> inputLanes_;
    std::vector<Lane> outputLanes_;
    // 1-sample mode: the outer sample and events of the current step.
    LaneArray<Sample*> stepInputs_;
    LaneArray<std::vector<MIDIEvent>> stepMIDI_;
};

} // namespace tarvik
