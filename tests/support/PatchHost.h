#pragma once
#include "model/context/Clock.h"
#include "engine/NodletInstance.h"
#include "model/module/Nodlet.h"
#include "model/groups/NodletGroup.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::test {

// A patch instance with a real root group and no files: the device tests
// and the render benchmark build patches in code with it. It makes the GUI
// timer and the device manager when they do not exist yet (the manager
// without the audio library: tests put device records in themselves).
//
//     PatchHost host(48000, 64);
//     auto& tone = host.add(new ToneSource(440.0));
//     auto& sink = host.add(new CaptureSink(1));
//     host.link(tone, 0, sink, 0);
//
// GUI thread: the test's thread.
class PatchHost {
public:
    PatchHost(int32_t sampleRate, int32_t blockSize);
    // Stops processing and deletes the instance with its patch.
    ~PatchHost();
    PatchHost(const PatchHost&) = delete;
    PatchHost& operator=(const PatchHost&) = delete;

    NodletInstance& instance() { return *instance_; }
    NodletGroup& root();

    // Initialises the module in the instance and adds it to the root group,
    // which owns it.
    template <class T>
    T& add(T* module)
    {
        adopt(module);
        return *module;
    }
    // An empty group in the given one (the root when none) with one sample
    // input and one sample output.
    NodletGroup& addGroup(NodletGroup* in = nullptr);
    // A cable from output pin `out` of one module to input pin `in` of another.
    bool link(Nodlet& from, int32_t out, Nodlet& to, int32_t in);
    // The cables from the module as (its output pin, the listener's UID).
    std::vector<std::pair<int32_t, std::string>> linksFrom(const Nodlet& producer);
    // Plays the patch offline until `frames` samples were processed (or 20 s
    // passed), then stops it. False when the frames were not reached.
    bool renderOffline(uint64_t frames);
    // The same in steps, for a test that edits the patch while it plays:
    // starts playing offline and returns at once; playMore waits until
    // `frames` more samples were processed (or 20 s passed: false).
    void startOffline();
    bool playMore(uint64_t frames);
    void stopOffline();
    // Sets a parameter as its control does: the value, then its listeners.
    static void setAndTell(Nodlet& module, int id, double value);

private:
    void adopt(Nodlet* module);

    std::unique_ptr<NodletInstance> instance_;
};

// PatchHost::renderOffline for any instance (one with the real document).
bool renderInstanceOffline(NodletInstance& running, uint64_t frames);

// A sine of a fixed frequency and amplitude with a running phase: a skipped
// or repeated block shows in the samples.
class ToneSource : public Nodlet {
public:
    explicit ToneSource(double frequency, double amplitude = 0.5);
    void process() override;

private:
    double frequency_;
    double amplitude_;
    double phase_ = 0.0;
};

// Input 0 times a fixed factor: the simplest processing stage between a
// device's input and output.
class ScaleModule : public Nodlet {
public:
    explicit ScaleModule(double factor);
    void process() override;

private:
    double factor_;
};

// A terminal that pulls its inputs once per block (post-clock) and keeps
// what input 0 received, up to a capacity reserved in advance.
class CaptureSink : public Nodlet, public ClockListener {
public:
    explicit CaptureSink(uint32_t inputs = 1, size_t capacity = 1 << 20);
    ~CaptureSink() override;
    void process() override {}
    void initialize() override;
    void clockTick(uint64_t stamp, int preClock) override;

    // Driving thread while running; read it once processing has stopped.
    const std::vector<Sample>& recorded() const { return recorded_; }
    // Stamps seen, in order.
    const std::vector<uint64_t>& stamps() const { return stamps_; }

private:
    std::vector<Sample> recorded_;
    std::vector<uint64_t> stamps_;
    bool attached_ = false;
};

} // namespace tarvik::test
