// MIDI control changes into the learnable source, the way a MIDI input hands
// them over block by block. Input: a line of flags ("learn", "assume" and a
// learn type digit, any order), a line with the saved "CCTypes" property,
// then the MIDI bytes: three per event (status, controller, value), a byte
// 0xFF ending a block. Controller and linked parameters must stay in range.
#include "FuzzSupport.h"
#include "model/midi/MIDICCSource.h"
#include "model/parameters/Parameter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tarvik;

class CCSource : public MIDICCSource {
public:
    CCSource()
    {
        changeCapabilities().flags(0);
        changeCapabilities().window(GUINone);
        createCCParameters(0);
    }
    void process() override {}
};

// Holds the parameters that controllers step through their links.
class Follower : public Nodlet {
public:
    Follower()
    {
        changeCapabilities().flags(0);
        changeCapabilities().window(GUINone);
        addParameter(new Parameter(this, 0, "Steps", 5, 3, "", 0, 10, 0));
        addParameter(new Parameter(this, 1, "Level", 0.5, 0.0, 1.0, 0.1, 0, true, "", 2,
                                   Parameter::CurveLinear));
        auto* choice = new Parameter(this, 2, "Mode", "B", 3, true);
        choice->addChoices({"A", "B", "C"});
        addParameter(choice);
    }
    void process() override {}
};

// Making 2048 controller parameters takes far longer than a run, so the
// modules are made once and every run starts from the same reset state.
struct Modules {
    Modules()
    {
        // Controllers 7, 10 and 74 of channel 1 and 16 drive the follower.
        const int linked[] = {7, 10, 74, 15 * 128 + 7, 15 * 128 + 10, 15 * 128 + 74};
        for (size_t i = 0; i < std::size(linked); ++i)
            source.addLink(linked[i], follower.getParameter(static_cast<int>(i % 3)));
    }
    void reset()
    {
        for (CCSource* s : {&source, &again}) {
            s->cancelLearn();
            s->setLearnCCType(0);
            s->removeProperty("CCTypes");
            Parameter* assume = s->getParameter(s->getAssumeChannel1ParameterId());
            s->setParameterBool(assume, false);
            s->fireParameterUpdate(assume, true);
            for (int32_t id = 0; id < MIDICCSource::kControllerCount; ++id) {
                s->setCCType(id, 0);
                s->getParameter(id)->setValue(0.0);
            }
        }
        follower.getParameter(0)->setValue(5);
        follower.getParameter(1)->setValue(0.5);
        follower.getParameter(2)->setValue(std::string("B"));
    }
    CCSource source;
    CCSource again;
    Follower follower;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Modules modules;
    modules.reset();
    CCSource& source = modules.source;
    CCSource& again = modules.again;
    Follower& follower = modules.follower;
    tarvik::fuzz::FuzzLines in(data, size);
    const std::string flags(in.line());

    source.setProperty("CCTypes", std::string(in.line()));
    source.postLoad();
    if (flags.find("assume") != std::string::npos) {
        Parameter* assume = source.getParameter(source.getAssumeChannel1ParameterId());
        source.setParameterBool(assume, true);
        source.fireParameterUpdate(assume, true);
    }
    for (char c : flags)
        if (c >= '0' && c <= '9')
            source.setLearnCCType(c - '0');
    if (flags.find("learn") != std::string::npos) {
        Parameter* learned = nullptr;
        source.pollLearnedParameter(learned);
    }

    const std::string_view bytes = in.rest();
    std::vector<MIDIEvent> block;
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<uint8_t>(bytes[i]) == 0xFF || i + 3 > bytes.size()) {
            source.handleCCEvents(block);
            block.clear();
            ++i;
            continue;
        }
        MIDIEvent e;
        e.status = static_cast<uint8_t>(bytes[i]);
        e.data1 = static_cast<uint8_t>(bytes[i + 1]);
        e.data2 = static_cast<uint8_t>(bytes[i + 2]);
        block.push_back(e);
        i += 3;
    }
    source.handleCCEvents(block);

    for (int32_t id = 0; id < MIDICCSource::kControllerCount; ++id) {
        double value = -1;
        source.getParameter(id)->getValue(value);
        NODLET_FUZZ_CHECK(value >= 0.0 && value <= 1.0);
    }
    int steps = -1;
    follower.getParameter(0)->getValue(steps);
    NODLET_FUZZ_CHECK(steps >= 0 && steps <= 10);
    double level = -1;
    follower.getParameter(1)->getValue(level);
    NODLET_FUZZ_CHECK(level >= 0.0 && level <= 1.0);

    // What is saved is read back the same.
    source.preSave();
    if (source.hasProperty("CCTypes"))
        again.setProperty("CCTypes", source.getProperty("CCTypes"));
    again.postLoad();
    for (int32_t i = 0; i < MIDICCSource::kControllerCount; ++i)
        NODLET_FUZZ_CHECK(again.getCCType(i) == source.getCCType(i));
    return 0;
}
