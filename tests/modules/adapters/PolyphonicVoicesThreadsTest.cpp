// A polyphony adapter's new voices are made while the patch plays: each
// step that builds one (its members' cables, its pins) runs beside the
// blocks, however long the GUI thread is descheduled in it, and the rest
// of the patch plays every block.
#include "modules/adapters/PolyphonicNodlet.h"

#include "devices/manager/DeviceManager.h"
#include "model/context/GraphChangeHold.h"
#include "modules/adapters/VoiceTestSupport.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik::test {
namespace {

// A voice's member whose cable changes call the test's wait, in the middle
// of the step under the graph lock that makes them.
class SlowToLink : public Nodlet {
public:
    static constexpr const char* kType = "com.tarvik.test.SlowToLink";
    SlowToLink()
    {
        declare(kType, "Slow To Link");
        setInstanceName(getInstanceName());
        setChannels(SignalSample, 1, 1);
    }
    void process() override
    {
        for (uint32_t k = 0; k < dsp().bufferSize; ++k)
            samplePorts().out(0)[k] = samplePorts().in(0)[k];
    }
    void connectionStateChanged(int32_t direction, int32_t channel, bool disconnected) override
    {
        Nodlet::connectionStateChanged(direction, channel, disconnected);
        if (slow)
            SlowStep::wait(slow);
    }
    static inline SlowStep* slow = nullptr;
};

class SlowToLinkFactory : public NodletFactory {
public:
    void list(std::vector<FactoryEntry>& out) override { out.push_back(entry()); }
    Nodlet* create(NodletContext* context, const std::string& typeId) override
    {
        if (typeId != SlowToLink::kType)
            return nullptr;
        auto* module = new SlowToLink;
        module->setContext(context);
        return module;
    }
    void clear() override {}
    static FactoryEntry entry() { return FactoryEntry(SlowToLink::kType, "Slow To Link", "Test\tSlow To Link"); }
    static void offer()
    {
        static SlowToLinkFactory factory;
        Factory::instance()->addEntry(&factory, entry());
    }
};

// A voice group: audio and MIDI in, audio and activity out; the audio
// input through a chain of SlowToLink modules into a NoteVoice.
NodletGroup* slowVoice(PatchHost& host, int chain)
{
    NodletContext* context = &host.instance();
    DSPInfo* dsp = host.root().getDSPInfo();
    auto* group = new NodletGroup(nullptr);
    group->init(context, dsp);
    group->setInstanceName("Synth");
    group->setChannels(1, 2, 1, 0, 0, 0, 0, 0, 0, 0);
    Nodlet* voice = Factory::instance()->newInstance(context, NoteVoice::kType, "");
    voice->init(context, dsp);
    group->addNodlet(voice);
    std::string from = group->uidRef();
    for (int i = 0; i < chain; ++i) {
        Nodlet* link = Factory::instance()->newInstance(context, SlowToLink::kType, "");
        link->init(context, dsp);
        group->addNodlet(link);
        EXPECT_TRUE(group->linkNodlets(Link{from, 0, link->uidRef(), 0}, true));
        from = link->uidRef();
    }
    const std::string g = group->uidRef();
    const std::string v = voice->uidRef();
    for (const Link& link : {Link{from, 0, v, 0}, Link{g, 1, v, 1}, Link{v, 0, g, 0}, Link{v, 1, g, 1}})
        EXPECT_TRUE(group->linkNodlets(link, true));
    return group;
}

TEST(PolyphonicVoicesBesideBlocks, TheRestOfThePatchPlaysEveryBlockWhileVoicesAreMade)
{
    LogCapture quiet;
    VoiceFactory::offer();
    SlowToLinkFactory::offer();
    DeviceManager::destroy();
    {
        PatchHost host(48000, 64);
        auto& adapter = host.add(new PolyphonicNodlet(&host.instance(), slowVoice(host, 3), 1));
        auto& source = host.add(&(new TestModule())->pins(SignalSample, 0, 1));
        auto& end = host.add(&(new TestModule())->pins(SignalSample, 2, 0).drivenEnd());
        EXPECT_TRUE(host.link(source, 0, end, 0));
        EXPECT_TRUE(host.link(adapter, 0, end, 1));
        BlockDriver driver(host.instance(), source, end);
        SlowStep slow{driver};
        // As the voice-count edit makes them: the walks compiled before run on.
        for (uint64_t voices : {4u, 8u}) {
            SCOPED_TRACE(voices);
            slow.clear();
            {
                GraphChangeHold hold(&host.instance());
                SlowToLink::slow = &slow;
                EXPECT_TRUE(adapter.setVoiceCount(voices));
                SlowToLink::slow = nullptr;
            }
            EXPECT_EQ(adapter.getPolyphony(), voices);
            EXPECT_GE(slow.waits, 9);
            EXPECT_GE(slow.ran, slow.waits);
            EXPECT_EQ(slow.missed, 0) << "of " << slow.ran + slow.missed << " blocks";
        }
        driver.stop();
    }
    DeviceManager::destroy();
}

} // namespace
} // namespace tarvik::test
