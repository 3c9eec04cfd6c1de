// A cable into a DSP or polyphony adapter whose group holds a display
// ticked by the clock, made and taken away while a patch plays on its own
// thread: the step fences the adapter, and each display the instance's clock
// ticks beside it, and the untouched chain is heard every block. Run under
// the thread sanitizer too.
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "modules/monitors/AudioValueDisplay.h"
#include "modules/monitors/MIDIValueDisplay.h"
#include "support/CableBesideBlocks.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tarvik::test {
namespace adapter_ticks_beside_edits_test {

Link cable(Nodlet& from, Nodlet& to)
{
    return Link{from.getUID(), 0, to.getUID(), 0};
}

// An adapter whose group holds a display, and the signal of the cable into
// the adapter.
struct TickedInside {
    const char* name;
    int32_t signal;
    std::function<Nodlet*(NodletInstance& instance)> make;
};

const TickedInside kTickedInside[] = {
    // Ticked by the clock of the adapter's own settings, in its block.
    {"DSPAdapterWithADisplay", SignalSample,
     [](NodletInstance& instance) -> Nodlet* {
         auto* group = new NodletGroup(nullptr);
         group->init(&instance, instance.getDSPInfo());
         group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
         auto* inner = new TestModule();
         inner->pins(SignalSample, 1, 1).onProcess = [](TestModule& self) {
             for (uint32_t k = 0; k < self.dsp().bufferSize; ++k)
                 self.samplePorts().out(0)[k] = self.samplePorts().in(0)[k];
         };
         auto* display = new AudioValueDisplay(1);
         for (Nodlet* m : {static_cast<Nodlet*>(inner), static_cast<Nodlet*>(display)}) {
             m->init(&instance, instance.getDSPInfo());
             group->addNodlet(m);
         }
         EXPECT_TRUE(group->linkNodlets(cable(*group, *inner), true));
         EXPECT_TRUE(group->linkNodlets(cable(*inner, *group), true));
         EXPECT_TRUE(group->linkNodlets(cable(*inner, *display), true));
         std::string message;
         const std::unique_ptr<DSPInfo> settings =
             DSPAdapter::makeInnerSettings(*instance.getDSPInfo(), false, 1.0, message);
         return new DSPAdapter(&instance, group, settings.get(), false, 1.0);
     }},
    // Each voice's display ticked by the instance's clock after the block.
    {"PolyphonicNodletWithADisplay", SignalMIDI,
     [](NodletInstance& instance) -> Nodlet* {
         auto* group = new NodletGroup(nullptr);
         group->init(&instance, instance.getDSPInfo());
         group->setChannels(0, 2, 1, 0, 0, 0, 0, 0, 0, 0);
         auto* display = new MIDIValueDisplay(1);
         display->init(&instance, instance.getDSPInfo());
         group->addNodlet(display);
         EXPECT_TRUE(group->linkNodlets(cable(*group, *display), true));
         return new PolyphonicNodlet(&instance, group, 1);
     }},
};

// source -> end plays on its own thread; a cable from side into the
// adapter is made and taken away, each step lasting four blocks beside it:
// no block of the untouched chain is missed.
TEST(AdapterTicksBesideEditsThreads, ACableIntoAnAdapterHoldingADisplayChangesBesideTheBlocks)
{
    LogCapture quiet;
    for (const TickedInside& kind : kTickedInside) {
        SCOPED_TRACE(kind.name);
        PatchHost host(48000, 64);
        Nodlet& adapter = host.add(kind.make(host.instance()));
        int total = 0;
        EXPECT_EQ(missedBesideACableInAndOut(host, adapter, kind.signal, total), 0) << "of " << total << " blocks";
    }
}

} // namespace adapter_ticks_beside_edits_test
} // namespace tarvik::test
