/*
 * Drops files on a generic module panel and on a lookup table's drop target, and checks which file
 * each module ends up with. The fixture opens a real media pool, installs a messenger that records
 * the texts shown, and writes the sample files into a scratch folder. The pool reports its files
 * to the modules registered with it, their choice lists follow, and a drop then sets the parameter
 * to one of those names. Modules reach for the pool in their constructors, so it has to be open
 * before one is built.
 */
#include "document/media/MediaPool.h"
#include "files/HeaderBuilder.h"
#include "files/media/PxAudioFile.h"
#include "model/context/UserMessenger.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/shaping/LookupTable.h"
#include "support/ModuleBench.h"
#include "support/RealMediaPool.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"
#include "widgets/generic/GUIGeneric.h"
#include "widgets/generic/GenericLayout.h"
#include "widgets/graphs/MediaPoolDropTargetLookupTable.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "support/ShownTexts.h"

#include <cmath>
#include <vector>

#include <wx/arrstr.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/scrolwin.h>

namespace tarvik {
namespace {

 // A module with an audio and a MIDI media-pool shortcut and a WaveView
// command button; like the program's modules it offers the pool's files of
// each kind as the choices of its shortcuts.
class ShortcutModule : public test::TestModule, public MediaPoolUser {
public:
    ShortcutModule() : TestModule("com.tarvik.test.Shortcuts", "Shortcuts")
    {
        // The same object registers once per kind, so both kinds arrive at the same fileAdded and
        // fileRemoved, which choose the parameter by the kind passed in.
        MediaPool::instance()->addUser(MediaPool::Audio, this);
        MediaPool::instance()->addUser(MediaPool::MIDI, this);
        setInstanceName("Shortcuts");
        audio = shortcut(0, "Sample", "isMediaPoolAudio");
        midi = shortcut(1, "Song", "isMediaPoolMIDI");
        view = new Parameter(this, 2, "Show", false, toGUIKind(Control::CommandButton), true);
        view->setProperty("commandType", "WaveView");
        addParameter(view);
    }
    // The default text is also added as the first choice, leading spaces included, so that the
    // unset value matches an entry of the list. The property marks which kind of pool file the row
    // stands for.
    Parameter* shortcut(int id, const std::string& name, const char* property)
    {
        auto* p = new Parameter(this, id, name, "        None", toGUIKind(Control::Choice), true);
        p->addChoice("        None");
        p->setProperty(property, "1");
        addParameter(p);
        return p;
    }
    ~ShortcutModule() override
    {
        // Asks for the pool that exists, which may be none; then there is no registration left to
        // undo. Both kinds have to be removed, as each was added separately.
        if (MediaPool* pool = MediaPool::existing()) {
            pool->removeUser(MediaPool::Audio, this);
            pool->removeUser(MediaPool::MIDI, this);
        }
    }
    // Any kind other than Audio is taken as MIDI, which holds because the module registers for
    // these two alone. A further kind would need its own branch here and in fileRemoved.
    void fileAdded(const std::string&, const std::string& name, int32_t kind) override
    {
        (kind == MediaPool::Audio ? audio : midi)->addChoice(name);
    }
    void fileRemoved(const std::string&, const std::string& name, int32_t kind) override
    {
        (kind == MediaPool::Audio ? audio : midi)->removeChoice(name);
    }
    std::string text(Parameter* p) const { return p->getStringValue(); }
    Parameter* audio = nullptr;
    Parameter* midi = nullptr;
    Parameter* view = nullptr;
};

class MediaDropsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(test::openRealMediaPool());
        previous = UserMessenger::installed();
        UserMessenger::install(&messages);
    }
    // The base class tears down first, while the recording messenger and the pool are still in
    // place for whatever it closes. The previous messenger must be back before the fixture ends,
    // because the recording one is a member of it.
    void TearDown() override
    {
        GuiTest::TearDown();
        UserMessenger::install(previous);
        test::closeRealMediaPool();
    }
    // Writes a WAV file of one channel at 44100 Hz holding a ramp and returns its path. The ramp
    // gives the lookup table test known sample values to compare with.
    std::string wav(const std::string& name, int frames = 64)
    {
        return folder.write(name, test::makeWav(1, 44100, test::ramp(1, frames)));
    }
    static wxArrayString names(const std::vector<std::string>& paths)
    {
        wxArrayString out;
        for (const std::string& path : paths)
            out.Add(wxString::FromUTF8(path));
        return out;
    }

    test::ScratchFolder folder;
    test::ShownTexts messages;
    UserMessenger* previous = nullptr;
};

TEST_F(MediaDropsTest, GenericPanelDropsLoadFilesAndSetTheShortcutsOfTheirKind)
{
    test::ModuleBench bench;
    auto& module = bench.load(new ShortcutModule);
    auto* panel = new GUIGeneric(&module, frame);
    frame->SetSize(300, 300, 420, 300);
    panel->SetSize(frame->GetClientSize());
    pump(100);
    MediaPool* pool = MediaPool::instance();
    // The names are chosen for their order: a-kick.wav sorts before b-loop.wav, though it is
    // dropped after it.
    const std::string loop = wav("b-loop.wav"), kick = wav("a-kick.wav");
    // The length of 26 is given because the bytes contain zeros; without it the string would end
    // at the first one, after "MThd".
    const std::string song =
        folder.write("song.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0", 26));
    const std::string text = folder.write("notes.txt", "0.5;0.25;");

    // The panel follows the pool: its audio shortcut lists the new name.
    ASSERT_EQ(pool->loadFile(wav("pooled.wav")), MediaPool::Loaded);
    auto* audioChoice = static_cast<wxChoice*>(panel->controlOf(0));
    EXPECT_NE(audioChoice->FindString("pooled.wav"), wxNOT_FOUND);
    EXPECT_EQ(static_cast<wxChoice*>(panel->controlOf(1))->FindString("pooled.wav"), wxNOT_FOUND);

    struct Case {
        std::vector<std::string> dropped;
        std::string audio, midi;
        std::vector<std::string> shown;
    };
    const std::string none = "        None";
    // The rows run in order on one module and one pool, so each starts from what the last one
    // left: "song.mid" in the third row is still there from the second.
    const Case cases[] = {
        // A file the pool refuses: the parameters stay, the reason is shown.
        {{text}, none, none, {"This is not an audio file : " + text}},
        // Only a MIDI file: it is pooled, the audio shortcut stays.
        {{song}, none, "song.mid", {}},
        // Two WAV files: the first in path order wins.
        {{loop, kick}, "a-kick.wav", "song.mid", {}},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        // The drop reports a copy for the refused text file as well; the refusal shows only in the
        // recorded messages.
        EXPECT_EQ(dragFiles(c.dropped, panel->scrollArea()), wxDragCopy);
        EXPECT_EQ(module.text(module.audio), c.audio);
        EXPECT_EQ(module.text(module.midi), c.midi);
        EXPECT_EQ(messages.shown, c.shown);
    }
    // The WAV file that lost the choice is referred to by nothing.
    EXPECT_EQ(pool->getRefCount(loop), 0);

    // The WaveView button opens one window per press on the attached data.
    PxAudioFile* file = pool->snapshot().findPath(kick)->audio();
    // The object is attached under a type's name, so the pointer is converted to that type first;
    // the address of a base can differ from that of the whole object.
    module.view->setAttachedObject("AudioDataProvider", static_cast<AudioDataProvider*>(file));
    panel->openWaveView(module.view);
    panel->openWaveView(module.view);
    EXPECT_EQ(panel->openWaveViews(), 2u);
    // The panel was given a pointer to the module, so it goes before the bench leaves scope.
    delete panel;
    pump(50);
}

TEST_F(MediaDropsTest, LookupTableDropSetsTheAudioFileOnlyForANewAudioFile)
{
    // Fewer frames than the 512 entries of the table, so that the zeros after the file's end are
    // tested too.
    const int freshFrames = 300;
    const std::string held = wav("held.wav"), fresh = wav("fresh.wav", freshFrames);
    // Pooled before the table is built, so that its name is among the choices from the start.
    ASSERT_EQ(MediaPool::instance()->loadFile(held), MediaPool::Loaded);
    test::ModuleBench bench(48000, 64);
    auto& table = bench.load(new LookupTable(512));
    // The pool's audio files are the module's choices from the start.
    EXPECT_EQ(table.getParameter(table.audioFileId())->getChoices(),
              (std::vector<std::string>{"        None", "held.wav"}));
    MediaPoolDropTargetLookupTable target(table);
    const std::string before = table.getParameter(table.audioFileId())->getStringValue();

    // A file the pool holds already changes nothing.
    EXPECT_TRUE(target.OnDropFiles(0, 0, names({held})));
    EXPECT_EQ(table.getParameter(table.audioFileId())->getStringValue(), before);
    // The table still holds one sine period over 512 entries: entry 100 is the sine of about
    // 1.227, or 0.94.
    EXPECT_NEAR(table.entry(100), std::sin(100 * 6.283185307179586 / 512), 1e-6);
    // A new one becomes the table's file, and the table holds its first
    // channel with zeros after its end.
    EXPECT_TRUE(target.OnDropFiles(0, 0, names({held, fresh})));
    EXPECT_EQ(table.getParameter(table.audioFileId())->getStringValue(), "fresh.wav");
    const std::vector<int16_t> written = test::ramp(1, freshFrames);
    for (int j = 0; j < 512; ++j) {
        // 16-bit samples are scaled by 32768, so -32768 would become -1.0. Entries 300 to 511 lie
        // past the file and must be zero.
        const double want = j < freshFrames ? written[static_cast<size_t>(j)] / 32768.0 : 0.0;
        ASSERT_NEAR(table.entry(j), want, 1e-6) << j;
        // Checks the same index a second time through the bench, so that the table and the
        // parameter values seen there cannot drift apart.
        ASSERT_NEAR(bench.parameter(j), want, 1e-6) << j;
    }
}

} // namespace
} // namespace tarvik
