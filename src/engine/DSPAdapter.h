#pragma once
#include "model/events/MIDIEvent.h"
#include "model/module/Nodlet.h"
#include "util/MutexOLD.h"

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
class DSPAdapter : public Nodlet {
public:
    // Inner settings for a group running at factor under outer (resampling)
    // or at block size 1 (1-sample mode). Null, with a message, when the
    // product is not a rate or block size the engine accepts: running at a
    // replaced rate would give the wrong ratio.
    static std::unique_ptr<DSPInfo> makeInnerSettings(const DSPInfo& outer, bool resampling,
                                                      double factor, std::string& message);

    // The group must already be out of its parent. prototype: the inner
    // settings (makeInnerSettings); copied, the caller keeps it. Throws
    // InstantiationException when prototype is null.
    DSPAdapter(NodletContext* context, NodletGroup* group, const DSPInfo* prototype,
               bool resampling, double factor);
    ~DSPAdapter() override;

    // Connectors from the group's pins, pin names, resampling state. False
    // (logged) when the inner settings do not match outer x factor.
    bool init(NodletContext* context, DSPInfo* dsp) override;
    // Changes the factor while processing may run (resampling mode only).
    // False, with a message to the user, when the factor is refused; the
    // adapter then keeps its factor.
    bool setRateFactor(double factor);
    NodletGroup* getGroup() const { return group_; }
    // The unadapt command takes the group back; the adapter then leaves it.
    NodletGroup* releaseGroup();
    bool isResampling() const { return resampling_; }
    double getRateFactor() const { return factor_; }
    DSPInfo* getInnerSettings() const { return inner_.get(); }
    int32_t getResamplerQuality() const { return quality_; }
    uint64_t getInnerStamp() const { return innerStamp_; }
    // True while new outer settings make the factor impossible: the group
    // does not run and the outputs are silent.
    bool isSuspended() const { return suspended_; }

    // --- saved form ----------------------------------------------------------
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

    // --- module operations -----------------------------------------------
    void process() override;
    void beginSampleRun() override;
    void processSample() override;
    void endSampleRun() override;
    void dspInfoChanged() override;
    void start() override;
    void stop() override;
    void offlineChanged() override;

    // --- forwarded to the group ---------------------------------------------
    // The adapter keeps "Mode", "Randomize", "Mutate", "Use fades" and
    // "Open UI" for reading and setting values (ownsParameterId); "Use fades"
    // is not its own for state and formatting (ownsStateOf). Every other id
    // is the group's.
    Parameter* getParameter(int id) const override;
    bool setParameterValue(int id, const std::string& text) override;
    bool setParameterFloat(Parameter* p, float value) override;
    bool setParameterInt(Parameter* p, int value) override;
    bool setParameterString(Parameter* p, const std::string& value) override;
    bool setParameterBool(Parameter* p, bool value) override;
    bool copyParameterFrom(Parameter* p, Parameter* source) override;
    bool setParameterDouble(Parameter* p, double value) override;
    bool setParameterDoubleAlt1(Parameter* p, double value, int steps) override;
    bool setParameterDoubleAlt2(Parameter* p, double value, int steps) override;
    void setParameterState(Parameter* p, bool state) override;
    void fireParameterUpdate(Parameter* p, bool tellOwner) override;
    void formatValue(Parameter* p, std::string& out) override;
    void refreshParameterRange(Parameter* p) override;
    void randomize() override;
    void mutate() override;
    // The group's parameters less its built-ins the adapter keeps, then the
    // adapter's own but "Preset Number".
    void getParameters(std::vector<Parameter*>& out) const override;
    // The group's pairs, then the adapter's own.
    void getAllLinks(std::vector<LinkPair>& out) const override;
    // Presets are the group's: they are saved with it.
    void storeCurrentPreset() override;
    void recallPreset(int32_t index) override;
    void preparePresetsForSave() override;
    void presetsLoaded() override;
    int32_t addPreset(bool readOnly, bool captureState) override;
    void resetPresetToDefaults(uint32_t index) override;
    void copyPreset(uint32_t source, uint32_t target) override;
    uint32_t deletePreset(uint32_t index) override;
    void renamePreset(uint32_t index, const std::string& name) override;
    void reorderPresets(const std::vector<uint32_t>& order, const std::map<uint32_t, bool>& readOnly) override;
    void setPresetValue(uint32_t index, int32_t id, Parameter* parameter, const std::string& text, bool locked,
                        double userMin, double userMax, double mutationFactor) override;
    void applyParameterPropertiesToAllPresets(int32_t id, bool locked, double userMin, double userMax,
                                              double mutationFactor) override;
    void setPresetProperty(uint32_t index, const std::string& key, const std::string& value) override;
    void clearPresets() override;
    // Preset commands ("QXN_preset_*", "QXN_presets_*") run on the group;
    // every other command on the adapter.
    bool executeCommand(const std::string& command, const std::string& argument) override;
    NodletGUI* getGUI() override;
    void showGUI(WindowHandle* parent) override;
    void hideGUI() override;
    void closeGUI() override;
    // The group's lists less its own built-ins, then the adapter's own
    // built-ins (without "Preset Number").
    void getVisibleParameters(std::vector<Parameter*>& out) const override;
    void getRemoteParameters(std::vector<Parameter*>& out) const override;
    const std::string& getName() const override;
    void setName(const std::string& name) override;
    void rename(const std::string& name) override;
    void requestRename(const std::string& name) override;
    void setUID(const std::string& uid) override;
    void setParentGroup(NodletGroup* parent) override;
    void setProcessingMode(int32_t mode, bool notify) override;
    bool hasFlags(int32_t mask) override;
    void setProperty(const std::string& key, const std::string& value) override;
    std::string getProperty(const std::string& key) override;
    bool hasProperty(const std::string& key) override;
    std::vector<std::string> getPropertyKeys() override;
    int32_t getGUIType() override;
    NodletRect getGeometry(size_t index) override;
    void setGeometry(const NodletRect& rect, size_t index) override;
    const std::vector<NodletRect>& getGeometries() override;
    void addGeometry(const NodletRect& rect) override;
    void setGeometries(const std::vector<NodletRect>& rects) override;
    void setGUIGeometry(const NodletRect& rect) override;
    NodletRect getGUIGeometry() override;

private:
    // One direction of one audio channel: samples waiting for the resampler
    // and resampled samples waiting to be used.
    struct Lane {
        std::vector<float> pending;
        size_t pendingCount = 0;
        std::vector<float> ready;
        size_t readyCount = 0;
    };

    static bool ownsParameterId(int id);
    static bool ownsStateOf(int id);
    // The parameter is one the adapter keeps (ownsParameterId), or there is
    // no group to hand it to.
    bool keepsValueOf(const Parameter* p) const;
    void mergeLists(std::vector<Parameter*>& out, bool remote) const;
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
    std::vector<Sample*> innerInputs_;
    std::vector<std::vector<MIDIEvent>> innerMIDI_;
    MutexOLD lock_{"DSPA"};
    int32_t quality_ = 4;
    std::vector<float> innerScratch_;
    std::vector<float> outerScratch_;
    bool stepLockHeld_ = false;
    bool suspended_ = false;
    std::vector<Lane> inputLanes_;
    std::vector<Lane> outputLanes_;
    // 1-sample mode: the outer sample and events of the current step.
    std::vector<Sample*> stepInputs_;
    std::vector<std::vector<MIDIEvent>> stepMIDI_;
};

} // namespace tarvik
