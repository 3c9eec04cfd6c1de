/*
 * Plays a scanned synth in a small patch and checks that its saved state brings back the same
 * sound. NoteScript feeds the synth one note, a sink records the output, and the fixture's render
 * builds this patch anew for each run. The first run fills saved, which a later run loads into a
 * fresh module, so nothing but the properties links the two.
 */
#include "hosts/au/AUFormat.h"
#include "hosts/au/AUTestSupport.h"
#include "model/module/DeclaredNodlet.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"

namespace tarvik::test {
namespace {

using namespace au;

// Sends its notes once, in the first block it runs.
class NoteScript : public DeclaredNodlet {
public:
    explicit NoteScript(std::vector<MIDIEvent> script) : script_(std::move(script))
    {
        declare("com.tarvik.test.NoteScript", "Note Script");
        pins(SignalMIDI, 0, 1);
    }
    void process() override
    {
        if (sent_)
            return;
        midiOutput(0).insert(midiOutput(0).end(), script_.begin(), script_.end());
        sent_ = true;
    }

private:
    std::vector<MIDIEvent> script_;
    bool sent_ = false;
};

class AUPatchTest : public TestUnitTest {
protected:
    // One offline render of the scanned synth playing a note; state, when
    // given, is the saved module's properties, loaded as the patch reader does.
    std::vector<Sample> render(AUFactory& factory, const std::string& id,
                               const std::map<std::string, std::string>* state, bool keepState = false)
    {
        PatchHost host(44100, 64);
        NodletAU* synth = static_cast<NodletAU*>(factory.create(&host.instance(), id));
        // A googletest ASSERT cannot be used in a function that returns a value, so the failure is
        // noted here and the null is caught by hand.
        EXPECT_NE(synth, nullptr);
        if (!synth)
            return {};
        host.add(synth);
        EXPECT_TRUE(synth->isEnabled());
        if (state) {
            for (const auto& [key, value] : *state)
                synth->setProperty(key, value);
            synth->finishLoad();
        } else {
            // The preset goes first and its events are delivered before parameter 0 is set to 0.7.
            // The state to be saved thus differs from the defaults the last render plays.
            PatchHost::setAndTell(*synth, Nodlet::ParamPresetNumber, 1);
            synth->deliverUnitEvents();
            PatchHost::setAndTell(*synth, 0, 0.7);
        }
        MIDIEvent on;
        on.status = 0x90;
        on.data1 = 64;
        on.data2 = 100;
        on.offset = 10;
        auto& notes = host.add(new NoteScript({on}));
        auto& sink = host.add(new CaptureSink(1, 1 << 16));
        EXPECT_TRUE(host.link(notes, 0, *synth, 0));
        EXPECT_TRUE(host.link(*synth, 0, sink, 0));
        EXPECT_TRUE(host.renderOffline(4096));
        if (keepState) {
            // preSave comes before the properties are read, as in a real save; the test then
            // expects "ClassInfo" among them.
            synth->preSave();
            for (const std::string& key : synth->getPropertyKeys())
                saved[key] = synth->getProperty(key);
        }
        std::vector<Sample> out(sink.recorded().begin(), sink.recorded().begin() + 4096);
        return out;
    }
    std::map<std::string, std::string> saved;
};

TEST_F(AUPatchTest, AScannedSynthRendersWithMidiAndComesBackIdenticalFromItsState)
{
    ScratchFolder app;
    AUFactory factory(app.path());
    const AUInfo* info = nullptr;
    for (const auto& [code, record] : factory.format().infos())
        if (record.subType == fourCC("tsyn"))
            info = &record;
    ASSERT_NE(info, nullptr);
    const std::string id = info->moduleId();

    const std::vector<Sample> first = render(factory, id, nullptr, true);
    ASSERT_EQ(first.size(), 4096u);
    // The note has offset 10 in the first block, so index 9 is the last sample before it.
    EXPECT_EQ(first[9], 0.0) << "silent before the note";
    EXPECT_NE(first[200], 0.0);
    ASSERT_TRUE(saved.count("ClassInfo"));

    const std::vector<Sample> again = render(factory, id, &saved);
    EXPECT_EQ(again, first) << "bit-identical after the state came back";
    // An empty map is not a null pointer: it takes the loading branch with nothing to load, so
    // neither the preset nor the 0.7 is set.
    const std::map<std::string, std::string> none;
    const std::vector<Sample> plain = render(factory, id, &none);
    EXPECT_NE(plain, first) << "without the state the unit plays its defaults";
}

} // namespace
} // namespace tarvik::test
