#pragma once
#include "model/context/DSPInfo.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/events/MIDIEvent.h"
#include "model/module/Nodlet.h"
#include "model/module/Sample.h"
#include "support/FakeNodletContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvik::test {

// A patch instance stand-in that also keeps the non-GUI idle listeners, so
// that a test can run the idle pass.
class BenchContext : public FakeNodletContext {
public:
    using FakeNodletContext::FakeNodletContext;

    void addNonGuiIdleListener(NonGuiIdleListener* l) override;
    bool removeNonGuiIdleListener(NonGuiIdleListener* l) override;
    void setDSPInfo(DSPInfo* dsp) { dsp_ = dsp; }
    DSPInfo* getDSPInfo() override { return dsp_; }

    // One non-GUI idle pass over every registered listener.
    void runNonGuiIdle();

    std::vector<NonGuiIdleListener*> nonGuiIdleListeners;

private:
    DSPInfo* dsp_ = nullptr;
};

// Drives one module outside a patch: it owns the module, its DSP settings
// and context, feeds each sample input from a signal of its own and each
// MIDI input from a list of timed events, runs blocks (Nodlet::process) or
// single steps (Nodlet::processSample), and captures every output as one
// running signal (MIDI outputs as events stamped with their position in the
// signal; discrete inputs and outputs the same way). Block and step runs read the same input signals at the same
// position, so both kinds of run can be compared sample for sample.
//
//     ModuleBench bench(44100, 64);
//     auto& gain = bench.load(new Gain(false));
//     bench.setInputConstant(0, 1.0);
//     bench.runBlocks(4);
//     bench.output(0)   // 256 samples of the ramp from 0 to 1
//
// Stamps advance like the engine's: by the block size per block, by one per
// step. Single thread; the test's thread plays the GUI and the processing
// thread in turn.
class ModuleBench {
public:
    // The settings take what DSPInfo accepts: block sizes are powers of two
    // (others are rounded up), unknown rates become 44,100 Hz.
    explicit ModuleBench(int32_t sampleRate = 44100, int32_t bufferSize = 256);
    ~ModuleBench();
    ModuleBench(const ModuleBench&) = delete;
    ModuleBench& operator=(const ModuleBench&) = delete;

    // Takes the module (made by a generator or new), initialises it with the
    // bench's context and settings and starts it.
    template <class T>
    T& load(T* module)
    {
        adopt(module);
        return *module;
    }
    Nodlet& module() const { return *module_; }
    DSPInfo& dsp() const { return *dsp_; }
    BenchContext& context() { return context_; }
    uint32_t blockSize() const { return dsp_->bufferSize; }
    // Samples consumed so far (the position in the input signals).
    uint64_t position() const { return position_; }
    uint64_t stamp() const { return stamp_; }

    // Sample input pin reads signal[position]; zeros past the signal's end.
    void setInput(size_t pin, std::vector<Sample> signal);
    // Sample input pin reads value at every position.
    void setInputConstant(size_t pin, Sample value);
    // A MIDI event for input port, delivered in the block (or at the step)
    // that holds position, with the offset of position within that block.
    void addMIDI(size_t port, uint64_t position, uint8_t status, uint8_t data1, uint8_t data2 = 0);
    // The same with every field of the record but its offset.
    void addMIDI(size_t port, uint64_t position, const MIDIEvent& event);

#ifdef NODLET_DISCRETE
    // A discrete event of kind for input port, delivered in the block (or at
    // the step) that holds position, with the offset of position within it.
    void addDiscrete(size_t port, uint64_t position, double value, int32_t kind = 0);
    // Discrete output events with offset = position in the captured signal.
    const std::vector<DiscreteEvent>& discreteOutput(size_t port) const { return discreteOutputs_.at(port); }
#endif

    // Runs count blocks, appending every output block to the captured outputs.
    void runBlocks(size_t count);
    // Runs count steps as one step run (beginSampleRun ... endSampleRun).
    void runSamples(size_t count);
    // Lets count blocks pass without processing the module (muted, bypassed
    // or not pulled): stamps and position advance, nothing is captured.
    void skipBlocks(size_t count);

    // Everything sample output pin produced since load or clearOutputs.
    const std::vector<Sample>& output(size_t pin) const { return outputs_.at(pin); }
    // MIDI output events with offset = position in the captured signal.
    const std::vector<MIDIEvent>& midiOutput(size_t port) const { return midiOutputs_.at(port); }
    void clearOutputs();
    // Instance events the module posted.
    const std::vector<InstanceEvent>& pushedEvents() const { return context_.events; }
    // Heap allocations and frees made inside process()/processSample() since
    // load (the bench runs them under an AllocationGuard).
    uint64_t processingAllocations() const { return allocations_; }
    uint64_t processingFrees() const { return frees_; }
    // Lock and wait calls (log lines among them) and file opens inside
    // processing since load; always 0 where the guard cannot count them.
    uint64_t processingWaits() const { return waits_; }
    uint64_t processingFileOpens() const { return fileOpens_; }

    // Runs the module commands posted so far (in order, as the instance's
    // event pass does on the GUI thread) and forgets every posted event.
    void runModuleCommands();

    // Sets a parameter through the module and announces it as the GUI does
    // (the module's parameterChanged runs). Fails the test for unknown ids.
    void setParameter(int id, double value);
    double parameter(int id) const;
    int parameterInt(int id) const;

    // New DSP settings as the instance applies them (preDSPInfoChanged,
    // buffers rebuilt, dspInfoChanged); signals and captures are kept.
    void changeSettings(int32_t sampleRate, int32_t bufferSize, int32_t fftSize = 512, int32_t fftOverlap = 2);
    // The same with settings made once for many benches (large FFT tables
    // take a while to build).
    void changeSettings(std::shared_ptr<DSPInfo> settings);
    // One non-GUI idle pass of the context.
    void runIdle() { context_.runNonGuiIdle(); }

    // Agreement of block and step processing: blocks runs count blocks,
    // steps the same number of samples one step at a time; then every
    // captured sample output must match (within tolerance).
    static void runBoth(ModuleBench& blocks, ModuleBench& steps, size_t count);
    static void expectSameOutputs(const ModuleBench& a, const ModuleBench& b, double tolerance = 0.0);

private:
    void adopt(Nodlet* module);
    void attachInputs();
    Sample inputAt(size_t pin, uint64_t pos) const;
    void deliverMIDI(uint64_t from, uint64_t to, bool stepRun);

    struct Signal {
        std::vector<Sample> samples;
        bool constant = false;
        Sample value = 0;
    };
    struct TimedEvent {
        size_t port;
        uint64_t position;
        MIDIEvent event;
    };

    std::shared_ptr<DSPInfo> dsp_;
    BenchContext context_;
    std::unique_ptr<Nodlet> module_;
    std::vector<Signal> signals_;
    std::vector<std::vector<Sample>> inputBlocks_;
    std::vector<TimedEvent> midiEvents_;
    std::vector<std::vector<Sample>> outputs_;
    std::vector<std::vector<MIDIEvent>> midiOutputs_;
#ifdef NODLET_DISCRETE
    struct TimedDiscrete {
        size_t port;
        uint64_t position;
        DiscreteEvent event;
    };
    void deliverDiscrete(uint64_t from, uint64_t to, bool stepRun);
    void captureDiscrete(bool stepRun);
    std::vector<TimedDiscrete> discreteEvents_;
    std::vector<std::vector<DiscreteEvent>> discreteOutputs_;
#endif
    uint64_t position_ = 0;
    uint64_t stamp_ = 0;
    uint64_t allocations_ = 0;
    uint64_t frees_ = 0;
    uint64_t waits_ = 0;
    uint64_t fileOpens_ = 0;
};

} // namespace tarvik::test
