#pragma once
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/GuiIdleListener.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/events/MIDIEvent.h"
#include "support/FakeNodletContext.h"
#include "support/HeavyNodlets.h"
#include "support/TestModule.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {

// A patch in miniature for the self-ticking monitors: an instance stand-in
// with a real post-clock list and both idle lists, one source module whose
// output 0 (samples, MIDI or discrete) the test fills for each block, and
// the monitor cabled to it. tick() plays the end of a block as the engine
// does (post-clock pass); idle() and guiIdle() play the GUI thread's passes.
class MonitorContext : public FakeNodletContext {
public:
    using FakeNodletContext::FakeNodletContext;
    void addPostClockListener(ClockListener* l) override { clock.addPostClockListener(l); }
    bool removePostClockListener(ClockListener* l) override { return clock.removePostClockListener(l); }
    void addNonGuiIdleListener(NonGuiIdleListener* l) override { nonGui.push_back(l); }
    bool removeNonGuiIdleListener(NonGuiIdleListener* l) override
    {
        auto it = std::find(nonGui.begin(), nonGui.end(), l);
        if (it == nonGui.end())
            return false;
        nonGui.erase(it);
        return true;
    }
    Clock clock;
    std::vector<NonGuiIdleListener*> nonGui;
};

class MonitorRig {
public:
    // signalType: what the source outputs (and the monitor's input takes).
    MonitorRig(int32_t sampleRate, int32_t blockSize, int32_t signalType = SignalSample)
        : dsp(sampleRate, blockSize, 512, 2, 0, 0), context(&dsp), type_(signalType)
    {
        source.pins(signalType, 0, 1);
        source.onProcess = [this](TestModule& self) {
            if (type_ == SignalSample) {
                Sample* out = self.samplePorts().out(0);
                for (uint32_t k = 0; k < dsp.bufferSize; ++k)
                    out[k] = signal ? signal(position + k) : Sample(0);
            } else if (type_ == SignalMIDI) {
                auto& out = self.getMIDIOutputEvents(0);
                out.clear();
                for (const MIDIEvent& e : midiNext)
                    out.push_back(e);
                midiNext.clear();
            }
#ifdef NODLET_DISCRETE
            else if (type_ == SignalDiscrete) {
                auto& out = self.getDiscreteOutputEvents(0);
                out.clear();
                for (const DiscreteEvent& e : discreteNext)
                    out.push_back(e);
                discreteNext.clear();
            }
#endif
        };
        source.init(&context, &dsp);
    }

    // Initialises the monitor in the rig (the rig owns it); connect: cable
    // the source into its input 0.
    template <class T>
    T& load(T* module, bool connect = true)
    {
        monitor_.reset(module);
        module->init(&context, &dsp);
        if (connect)
            connectSample(source, 0, *module, 0);
        return *module;
    }

    // Ends count blocks: the clock's post pass with the block stamps.
    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            context.clock.postClock(position);
            position += dsp.bufferSize;
        }
    }
    void idle()
    {
        for (NonGuiIdleListener* l : std::vector<NonGuiIdleListener*>(context.nonGui))
            l->onNonGuiIdle();
    }
    void guiIdle(double ms = 66.7)
    {
        for (GuiIdleListener* l : std::vector<GuiIdleListener*>(context.guiIdleListeners))
            l->OnIdle(ms);
    }
    // The names the monitor asked for, in order (rename events).
    std::vector<std::string> renames() const
    {
        std::vector<std::string> out;
        for (const InstanceEvent& e : context.events)
            if (e.kind == InstanceEvent::Rename)
                out.emplace_back(e.text);
        return out;
    }
    std::string text(int parameter) const { return monitor_->getParameter(parameter)->getStringValue(); }

    DSPInfo dsp;
    MonitorContext context;
    TestModule source{"com.tarvik.test.Source"};
    std::function<Sample(uint64_t)> signal;  // sample at a position
    std::vector<MIDIEvent> midiNext;         // the next block's events
#ifdef NODLET_DISCRETE
    std::vector<DiscreteEvent> discreteNext;
#endif
    uint64_t position = 0;

private:
    int32_t type_;
    std::unique_ptr<Nodlet> monitor_;
};

} // namespace tarvik::test
