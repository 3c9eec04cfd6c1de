/*
 * Provides a root group, a scaling module and a graph lock that can refuse, for tests of group
 * processing and editing. The fixture initializes groups and modules with one shared context and
 * settings record, then adds them to their parent. A test can set the context's lock to refuse and
 * count the attempts made on it.
 */
#pragma once
#include "model/context/DSPInfo.h"
#include "model/module/Link.h"
#include "model/module/Nodlet.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "support/FakeNodletContext.h"
#include "util/threads/MutexOLD.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {

// Sample outputs are the matching inputs times a factor; MIDI inputs pass
// to the matching MIDI outputs. Steps likewise. Offers one real parameter.
class Scaler : public Nodlet {
public:
    Scaler(Sample factor, uint32_t sampleIn, uint32_t sampleOut, uint32_t midiIn = 0,
           uint32_t midiOut = 0)
        : factor(factor)
    {
        declare("com.tarvik.test.Scaler", "Scaler");
        setInstanceName("Scaler");
        setChannels(SignalSample, sampleIn, sampleOut);
        setChannels(SignalMIDI, midiIn, midiOut);
        addParameter(new Parameter(this, 0, "Amount", 0.5, 0.0, 1.0, 0.01, 1, true, "%", 2, 0));
    }
    void process() override
    {
        ++blocks;
        // An output without a matching input carries the factor as a constant. With factor 0.5,
        // one input and two outputs, output 0 is half the input and output 1 is 0.5 throughout.
        for (size_t o = 0; o < samplePorts().outputs().size(); ++o)
            for (uint32_t k = 0; k < dsp().bufferSize; ++k)
                samplePorts().out(o)[k] = o < samplePorts().inputs().size() ? samplePorts().in(o)[k] * factor : factor;
        for (size_t o = 0; o < midiPorts().outputs().size() && o < midiPorts().inputs().size(); ++o)
            midiPorts().out(o) = midiPorts().in(o);
        // Keeps a copy of input 0 from the latest block, since the port's buffer may be
        // overwritten later; without sample inputs it stays as it was.
        if (!samplePorts().inputs().empty())
            lastInput.assign(samplePorts().in(0), samplePorts().in(0) + dsp().bufferSize);
    }
    void processSample() override
    {
        // Same rule as in process(), for one sample per port. Steps change neither blocks nor
        // lastInput.
        for (size_t o = 0; o < samplePorts().extra().outStep.size(); ++o)
            samplePorts().extra().outStep[o] = o < samplePorts().extra().inStep.size() ? samplePorts().extra().inStep[o] * factor : factor;
    }
    void setGUITypeValue(int32_t t) { changeCapabilities().window(t); }
    void setFlagsValue(int32_t f) { changeCapabilities().flags(f); }

    Sample factor;
    int blocks = 0;
    std::vector<Sample> lastInput;
};

// A graph lock whose lock can be made to fail, as a broken mutex would,
// and that counts the times it was asked to lock.
class RefusingLock : public MutexOLD {
public:
    RefusingLock() : MutexOLD("GraphTest", false) {}
    bool lock() override
    {
        // Counted before the refusal is decided, so failed attempts are included.
        ++locks;
        return refuse ? false : MutexOLD::lock();
    }
    bool refuse = false;
    std::atomic<int> locks{0};
};

// Hands out the refusing lock in place of the base class's graphLock, so tests must look at graph.
class GroupContext : public FakeNodletContext {
public:
    using FakeNodletContext::FakeNodletContext;
    MutexOLD* getGraphLock() override { return &graph; }
    RefusingLock graph;
};

class GroupFixture : public ::testing::Test {
protected:
    // Declaration order matters: root's initializer calls makeGroup, which uses both context and
    // dsp. Destruction runs the other way, so the root group goes while both still exist.
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    GroupContext context{&dsp};
    std::unique_ptr<NodletGroup> root{makeGroup(nullptr)};

    // A null parent gives a free-standing group that the caller must own, as root does. Otherwise
    // the group is initialized first and then added to the parent.
    NodletGroup* makeGroup(NodletGroup* parent)
    {
        auto* group = new NodletGroup(parent);
        group->init(&context, &dsp);
        if (parent)
            parent->addNodlet(group);
        return group;
    }
    template <class T, class... Args>
    T* add(NodletGroup& group, Args... args)
    {
        T* module = new T(args...);
        module->init(&context, &dsp);
        group.addNodlet(module);
        return module;
    }
    // Only builds the record; no cable is made until the test passes it to a group.
    static Link link(const Nodlet& producer, int out, const Nodlet& listener, int in)
    {
        return Link{producer.uidRef(), out, listener.uidRef(), in};
    }
    // Sample channels only.
    static void pins(NodletGroup& group, uint32_t in, uint32_t out)
    {
        group.setChannels(in, out, 0, 0, 0, 0, 0, 0, 0, 0);
    }
};

} // namespace tarvik::test
