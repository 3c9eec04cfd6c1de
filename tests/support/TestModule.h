#pragma once
#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tarvik::test {

// A module whose type, pins, flags and parameters a test sets up, in place
// of a hand-written Nodlet subclass per test:
//
//   TestModule m("com.tarvik.test.Source");
//   m.pins(SignalSample, 0, 1);
//   Parameter* level = m.addReal("Level", 0.5, 0.0, 1.0);
//   m.onProcess = [](TestModule& self) { ... };
//
// By default a block writes `outputLevel` to every sample output; onProcess
// replaces that. `blocks` counts process() calls either way. Parameters get
// ids 0, 1, 2... in the order added. Same threads as any module.
class TestModule : public Nodlet {
public:
    explicit TestModule(const std::string& type = "com.tarvik.Test", const std::string& name = "")
    {
        declare(type, name);
    }
    // A window handed over with attachWindow belongs to the test.
    ~TestModule() override { setWindow(nullptr); }

    TestModule& pins(int32_t signalType, uint32_t inputs, uint32_t outputs)
    {
        setChannels(signalType, inputs, outputs);
        return *this;
    }
    TestModule& flags(int32_t capabilities)
    {
        changeCapabilities().flags(capabilities);
        return *this;
    }
    void attachWindow(GUIContainer* window) { setWindow(window); }
    // Promises that onProcess writes every output sample (see Nodlet).
    TestModule& wholeBlocks(bool on = true)
    {
        changeCapabilities().writesWholeBlocks(on);
        return *this;
    }
    // Stands for a device: the test, as its driver, runs it (see Nodlet).
    TestModule& drivenEnd(bool on = true)
    {
        changeCapabilities().pulledByDriver(on);
        return *this;
    }

    // Each output sample: the sum of the inputs / 2 + the samples run so far
    // / 1000, so a module run twice, not at all or out of turn shows in every
    // later block.
    TestModule& halfSumCounting()
    {
        onProcess = [count = 0.0](TestModule& self) mutable {
            for (uint32_t k = 0; k < self.dsp().bufferSize; ++k) {
                Sample x = 0;
                for (Sample* in : self.samplePorts().inputs())
                    x += in[k];
                self.samplePorts().out(0)[k] = x * Sample(0.5) + count++ * Sample(0.001);
            }
        };
        return *this;
    }

    Parameter* addReal(const std::string& name, double value, double minimum, double maximum,
                       double step = 0.1, uint16_t decimals = 2)
    {
        return add(new Parameter(this, nextId_++, name, value, minimum, maximum, step, 1, true, "", decimals,
                                 Parameter::CurveLinear));
    }
    Parameter* addInt(const std::string& name, int value, int minimum, int maximum)
    {
        return add(new Parameter(this, nextId_++, name, value, 1, "", minimum, maximum, Parameter::CurveLinear));
    }
    Parameter* addBool(const std::string& name, bool value)
    {
        return add(new Parameter(this, nextId_++, name, value, 2, true));
    }
    Parameter* addText(const std::string& name, const std::string& value)
    {
        return add(new Parameter(this, nextId_++, name, value, 4, true));
    }

    void process() override
    {
        ++blocks;
        if (onProcess) {
            onProcess(*this);
            return;
        }
        for (Sample* out : samplePorts().outputs())
            for (uint32_t k = 0; k < dsp().bufferSize; ++k)
                out[k] = outputLevel;
    }

    // The block's buffers and settings, for onProcess.
    using Nodlet::dsp;
    using Nodlet::samplePorts;
    using Nodlet::midiPorts;

    std::function<void(TestModule&)> onProcess;
    Sample outputLevel = 0;
    int blocks = 0;

private:
    Parameter* add(Parameter* p)
    {
        addParameter(p);
        return p;
    }

    int nextId_ = 0;
};

} // namespace tarvik::test
