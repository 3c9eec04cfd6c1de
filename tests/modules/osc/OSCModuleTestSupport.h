/*
 * Helpers shared by the OSC module tests: builders for single arguments, a setter for text
 * parameters, a decoder for packets the client sent, and a module that plays a prepared signal. A
 * test fills Script through at() and constant() before it runs blocks; process() then finds the
 * values by its own block counter, so block numbers count calls of process() from 0.
 */
#pragma once
#include "model/context/OSCArgument.h"
#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "osc/packet/OSCArgumentReader.h"
#include "osc/packet/OSCPacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

namespace tarvik::osc_module_test {

inline OSCArgument intArg(int32_t v)
{
    OSCArgument a;
    a.type = OSCArgument::Int;
    a.intValue = v;
    return a;
}

inline OSCArgument floatArg(float v)
{
    OSCArgument a;
    a.type = OSCArgument::Float;
    a.floatValue = v;
    return a;
}

inline OSCArgument textArg(const std::string& v)
{
    OSCArgument a;
    a.type = OSCArgument::String;
    a.stringValue = v;
    return a;
}

// Sets a text parameter as its text box does: the text, then the listeners.
inline void setText(Nodlet& module, int id, const std::string& text)
{
    // The assertion leaves only this function, so a test that passes an unknown id is marked
    // failed but goes on running.
    Parameter* p = module.getParameter(id);
    ASSERT_NE(p, nullptr) << id;
    module.setParameterString(p, text);
    module.fireParameterUpdate(p, true);
}

// One message as the client sends it: a bundle holding one message.
struct Received {
    std::string address;
    std::vector<OSCArgument> args;
};

inline bool readBundledMessage(const std::vector<uint8_t>& packet, Received& out)
{
    // A bundle starts with 8 bytes of marker and 8 of time tag, and its first element with a
    // 4-byte size, so anything under 20 bytes cannot hold an element. The elements begin at byte
    // 16.
    if (packet.size() < 20 || !OSCPacket::isBundle(packet.data(), packet.size()))
        return false;
    OSCPacket::Elements elements(packet.data() + 16, packet.size() - 16);
    const uint8_t* element = nullptr;
    size_t size = 0;
    // Just the first element is read; further ones in the same bundle would go unnoticed.
    if (!elements.next(element, size))
        return false;
    const char* address = nullptr;
    const uint8_t* part = nullptr;
    size_t length = 0;
    if (!OSCPacket::splitMessage(element, size, address, part, length))
        return false;
    // Copied into a string, so the result does not depend on how long the packet lives.
    out.address = address;
    out.args.clear();
    OSCArgumentReader::readArguments(length, part, out.args);
    return true;
}

// Sample outputs that play scripted values: (block, sample) -> value on an
// output, 0 elsewhere; a constant where one is set. Discrete outputs emit
// the scripted events of their blocks.
class Script : public Nodlet {
public:
    explicit Script(uint32_t outputs, bool discrete = false) : discrete_(discrete)
    {
        declare("com.tarvik.test.Script", "Script");
#ifdef NODLET_DISCRETE
        // Without NODLET_DISCRETE the flag has no effect and the outputs carry samples.
        if (discrete)
            setChannels(SignalDiscrete, 0, outputs);
        else
#endif
            setChannels(SignalSample, 0, outputs);
        constants_.assign(outputs, 0);
    }
    // Calls for the same block and output add up. If two name the same sample, the later value
    // wins on a sample output, while a discrete output emits both in call order. The sample must
    // lie below the block size, because process() uses it as an index as it is.
    void at(uint32_t output, uint32_t block, uint32_t sample, double v) { events_[{block, output}].push_back({sample, v}); }
    void constant(uint32_t output, double v) { constants_[output] = v; }
    void process() override
    {
        const uint32_t outputs = uint32_t(constants_.size());
        for (uint32_t o = 0; o < outputs; ++o) {
            auto scripted = events_.find({block_, o});
#ifdef NODLET_DISCRETE
            if (discrete_) {
                if (scripted != events_.end())
                    for (const auto& [offset, v] : scripted->second) {
                        DiscreteEvent e;
                        e.offset = offset;
                        e.value = v;
                        getDiscreteOutputEvents(o).push_back(e);
                    }
                continue;
            }
#endif
            Sample* out = getSampleOutputBuffer(o);
            // The constant fills the whole block first, so that scripted values can then replace
            // single samples of it.
            std::fill(out, out + getDSPInfo()->bufferSize, Sample(constants_[o]));
            if (scripted != events_.end())
                for (const auto& [sample, v] : scripted->second)
                    out[sample] = Sample(v);
        }
        ++block_;
    }

private:
    bool discrete_;
    uint32_t block_ = 0;
    std::vector<double> constants_;
    // Keyed by block and output; each entry is a sample offset with its value.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<uint32_t, double>>> events_;
};

} // namespace tarvik::osc_module_test
