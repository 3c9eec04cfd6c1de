/*
 * Drives a real patch canvas inside a test window and checks what it draws, when it draws and what
 * it leaves behind. The fixture builds an engine instance that owns an empty document; a test then
 * fills or opens a patch, puts a canvas on the frame and waits on the canvas's own frame counters
 * instead of on fixed delays wherever a frame is expected. Stub modules and a factory for them
 * supply pins without any signal processing. Set-up and tear-down order matters, because the
 * canvas, the instance and the document hold pointers to one another.
 */
#include "document/DocumentTestSupport.h"
#include "document/NodletDocument.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/Connector.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/services/CommandProcessor.h"
#include "engine/services/CanvasLink.h"
#include "hosts/common/PluginRelink.h"
#include "platform/preferences/Settings.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/Factory.h"
#include "model/registry/NodletFactory.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "widgets/ResourceFolders.h"
#include "widgets/harness/GuiTest.h"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tarvik::test {
namespace {

// Accepts each command and drops it, so a document can be built without anything that carries
// commands out.
class NoCommands : public CommandProcessor {
public:
    void setRedoAccelerator(const std::string&) override {}
    void submitChangeGroup(Nodlet*, Nodlet*) override {}
    void submitReplaceNodlet(Nodlet*, Nodlet*, const std::string&) override {}
};

// A module of any type with pins of any signal types (saved and opened
// again it comes back as a placeholder with the same pins).
class PinsModule : public Nodlet {
public:
    PinsModule(const std::string& type, const std::string& name) { declare(type, getInstanceName()), setInstanceName(name); }
    // Returns the module itself so that calls can be chained, one per signal type. Pins are
    // numbered through all types of one direction, so a module with one sample and one MIDI input
    // has inputs 0 and 1.
    PinsModule& with(int32_t signalType, uint32_t in, uint32_t out)
    {
        setChannels(signalType, in, out);
        return *this;
    }
    void process() override {}
};

// Offers the pin modules of the nested patch under their own type ids, so
// that the patch opens with real modules rather than placeholders.
class PinsFactory : public NodletFactory {
public:
    struct Type {
        std::string id;
        std::string name;
        std::vector<std::array<uint32_t, 3>> pins;  // signal type, inputs, outputs
    };
    // Registers one entry per type for as long as the factory lives. The virtual call to list()
    // from a constructor reaches this class's own override, and types_ is already filled by then.
    explicit PinsFactory(std::vector<Type> types) : types_(std::move(types))
    {
        std::vector<FactoryEntry> entries;
        list(entries);
        for (const FactoryEntry& entry : entries)
            Factory::instance()->addEntry(this, entry);
    }
    // Builds the same entries again from types_, which nothing changes after construction, so
    // exactly what was registered is withdrawn. The member is still alive while the destructor
    // body runs.
    ~PinsFactory() override
    {
        std::vector<FactoryEntry> entries;
        list(entries);
        for (const FactoryEntry& entry : entries)
            Factory::instance()->removeEntry(entry);
    }
    void list(std::vector<FactoryEntry>& out) override
    {
        for (const Type& type : types_)
            out.emplace_back(type.id, type.name, "Test\t" + type.name);
    }
    // Looks the id up in types_ and returns a new module with the pins of each listed signal type,
    // or null for an id that is not listed.
    Nodlet* create(NodletContext*, const std::string& typeId) override
    {
        for (const Type& type : types_) {
            if (type.id != typeId)
                continue;
            auto* module = new PinsModule(type.id, type.name);
            for (const auto& [signal, in, out] : type.pins)
                module->with(int32_t(signal), in, out);
            return module;
        }
        return nullptr;
    }
    void clear() override {}

private:
    std::vector<Type> types_;
};

// Two outputs that become four on request, as a hosted plug-in's may.
class GrowingModule : public PinsModule, public IOChangeRelinker {
public:
    GrowingModule() : PinsModule("com.tarvik.test.Plug", "Plug") { with(SignalSample, 1, 2); }
    // Goes from 1 input and 2 outputs to 1 input and 4 outputs. The connectors are allocated after
    // setChannels so that they match the new count, and the output count is passed as a callable
    // because its answer differs before (2) and after (4) the rebuild.
    void relinkAfterIOChange() override
    {
        relinkAroundRebuild(
            *this,
            [this] {
                freeBuffers();
                setChannels(SignalSample, 1, 4);
                allocateConnectors();
            },
            [this] { return getNumOutputs(SignalSample); });
    }
};

// The canvas without an OpenGL context.
class ContextlessPatchbay : public Patchbay {
public:
    using Patchbay::Patchbay;

protected:
    // A null context stands for a system on which none can be made;
    // WithoutAnOpenGLContextTheCanvasStaysBlankAndSaysSoOnce relies on it.
    wxGLContext* createContext() override { return nullptr; }
};

// Owns the instance, which in turn owns the document; document and canvas are plain pointers that
// the fixture only observes. The canvas is a child window of the frame from GuiTest, and a test
// that deletes it must also null the pointer.
class PatchbayTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        HostGUITimer::instance()->setup();
        InstanceServices services;
        services.makeCommandProcessor = [] { return std::make_unique<NoCommands>(); };
        services.makeDocument = [this](NodletInstance& owner, std::unique_ptr<CommandProcessor> commands) {
            auto made = std::make_unique<NodletDocument>(owner, std::move(commands));
            // Kept before ownership moves to the caller, since the tests need the concrete
            // document later. The pointer is good until the instance is reset.
            document = made.get();
            return made;
        };
        instance = std::make_unique<NodletInstance>(services);
        instance->init(44100, 64, "", false);
        // An empty patch to start from.
        const std::string untitled = "Untitled";
        // Nothing in the scratch folder has this name, so no saved modules come in; the second
        // argument supplies the title instead.
        document->openDocument(folder / "none.nodlet", &untitled);
        ASSERT_NE(document->getRoot(), nullptr);
        // 1200 x 860 pixels of the virtual screen at either scale.
        scale = frame->GetContentScaleFactor();
        // Client sizes are in logical units, hence the division: at scale 2 the frame is set to
        // 600 x 430 units, which cover 1200 x 860 pixels. Screenshots therefore show the same area
        // in pixels at either scale.
        frame->SetClientSize(int(1200 / scale), int(860 / scale));
    }
    // Takes things down in reverse: the instance lets go of the canvas before the window is
    // destroyed, pending events are then served, and the instance and finally the idle timer go
    // last. Resetting the instance while a canvas was still attached would leave the canvas with a
    // dangling pointer.
    void TearDown() override
    {
        if (canvas) {
            instance->setCanvas(nullptr);
            canvas->Destroy();
            canvas = nullptr;
            pump(20);
        }
        GuiTest::TearDown();
        instance.reset();
        HostGUITimer::destroy();
    }

    // Creates a canvas of type T on the root group, lets a sizer stretch it over the frame and
    // attaches it to the instance. No event is served here, so a caller can still change the group
    // or set flags before the first paint. The frame owns the window.
    template <class T = Patchbay>
    T* makeCanvas()
    {
        auto* made = new T(instance.get(), document->getRoot(), frame, wxID_ANY, wxDefaultPosition,
                           wxDefaultSize, -1);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(made, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        instance->setCanvas(made);
        canvas = made;
        return made;
    }
    // Waits for n more frames, each followed by a clean OpenGL error state.
    void drawFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            const int target = canvas->framesDrawn() + 1;
            canvas->requestRedraw();
            ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= target; }));
        }
        EXPECT_EQ(canvas->glErrorFrames(), 0);
    }
    // Pans the view so that the patch's middle is the view's.
    void centreView()
    {
        Scene* scene = canvas->getScene();
        Scene::Bounds b = scene->computeContentBounds();
        scene->position.x = float(-(b.minX + b.maxX) / 2.0);
        scene->position.y = float(-(b.minY + b.maxY) / 2.0);
    }
    // The shipped patch on a new canvas, centred in the view, one frame
    // drawn after the set-up.
    void showDefaultPatch()
    {
        const std::string path = ResourceFolders::resourcesFolder() + "/layouts/default.nodlet";
        ASSERT_TRUE(document->openDocument(path, nullptr));
        makeCanvas();
        canvas->setGroup(document->getRoot());
        ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
        centreView();
        drawFrames(1);
    }
    // Adds the rounded scale to the name, so runs at scale 1 and 2 write "-x1" and "-x2" and do
    // not overwrite each other. EXPECT is used because ASSERT cannot appear in a function that
    // returns a value.
    std::string shot(const std::string& name)
    {
        std::string path = screenshot(frame, name + "-x" + std::to_string(int(std::lround(scale))));
        EXPECT_FALSE(path.empty());
        return path;
    }
    // Looks at the scene's direct children only, so connectors that sit inside a body are not
    // found. The pointers are borrowed from the scene; ask again after anything that rebuilds it.
    template <class T>
    std::vector<T*> childrenOf()
    {
        std::vector<T*> out;
        for (GLObject* child : canvas->getScene()->getChildren())
            if (auto* t = dynamic_cast<T*>(child))
                out.push_back(t);
        return out;
    }
    // Initialises the module and places it before the group gets it, then hands the same pointer
    // back for chaining. Coordinates are used as given, without any scaling.
    Nodlet* addTo(NodletGroup& group, Nodlet* module, float x, float y)
    {
        module->init(instance.get(), group.getDSPInfo());
        module->setGeometry({x, y, 0.0f, 0.0f}, 0);
        group.addNodlet(module);
        return module;
    }
    NodletGroup* groupIn(NodletGroup& parent, const std::string& name, float x, float y)
    {
        auto* group = new NodletGroup(&parent);
        group->setInstanceName(name);
        addTo(parent, group, x, y);
        return group;
    }
    // The group may itself be one of the ends: as the source it stands for its own inputs, as the
    // target for its own outputs. Pin numbers run on through the signal types.
    void link(NodletGroup& group, Nodlet& from, int out, Nodlet& to, int in)
    {
        ASSERT_TRUE(group.linkNodlets(Link{from.uidRef(), out, to.uidRef(), in}, false))
            << from.getName() << " -> " << to.getName();
    }
    // Saves a patch of nested groups holding a duplex device, modules with
    // badges, a muted and a bypassed module and cables of every signal type
    // from and to the group's own pins.
    std::string writeNestedPatch()
    {
        const uint32_t S = SignalSample, M = SignalMIDI, Mag = SignalMagnitude, F = SignalFrequency,
                       D = SignalDiscrete;
        // The types must be registered before the first newInstance below. Holding the factory in
        // the fixture keeps them registered when the test opens the saved patch again.
        factory = std::make_unique<PinsFactory>(std::vector<PinsFactory::Type>{
            {"com.tarvik.test.Deep", "Deep", {{S, 1, 1}}},
            {"com.tarvik.AudioDuplex_7", "Speakers", {{S, 2, 2}}},
            {"com.tarvik.test.Keys", "Keys", {{M, 1, 1}}},
            {"com.tarvik.test.Synth", "Synth", {{S, 1, 2}, {M, 1, 0}}},
            {"com.tarvik.test.Analyser", "Analyser", {{S, 1, 0}, {Mag, 0, 1}, {F, 0, 1}}},
            {"com.tarvik.test.Resynth", "Resynth", {{S, 0, 1}, {Mag, 1, 0}, {F, 1, 0}}},
            {"com.tarvik.test.Steps", "Steps", {{D, 0, 1}}},
            {"com.tarvik.test.Gate", "Gate", {{D, 1, 0}}},
            {"com.tarvik.test.Echo", "Echo", {{S, 1, 1}}},
            {"com.tarvik.test.Chorus", "Chorus", {{S, 1, 1}}},
        });
        // Placed as a user at this backing scale would: in backing pixels.
        const float k = float(scale) * 0.85f;
        // Multiplies by k itself, so its callers pass unscaled positions, while groupIn and
        // setGeometries need k written out. At scale 2, k is 1.7 and an x of -320 ends up at -544.
        auto make = [this, k](NodletGroup& group, const char* type, float x, float y) -> Nodlet& {
            return *addTo(group, Factory::instance()->newInstance(instance.get(), type, ""), k * x, k * y);
        };
        NodletGroup& root = *document->getRoot();
        root.setInstanceName("Song");
        NodletGroup* outer = groupIn(root, "Outer", 0.0f, 0.0f);
        // One sample input, one sample output and one MIDI input. The sample input is therefore
        // the group's source pin 0 and the MIDI input its pin 1 in the links below.
        outer->setChannels(1, 1, 1, 0, 0, 0, 0, 0, 0, 0);
        NodletGroup* inner = groupIn(*outer, "Inner", -300.0f * k, 40.0f * k);
        inner->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        Nodlet& deep = make(*inner, "com.tarvik.test.Deep", 0.0f, 0.0f);
        // Passes the signal straight through the inner group: its input feeds the module, whose
        // output feeds the group's output.
        link(*inner, *inner, 0, deep, 0);
        link(*inner, deep, 0, *inner, 0);

        Nodlet& device = make(*outer, "com.tarvik.AudioDuplex_7", 0.0f, 0.0f);
        // A duplex device is shown as two bodies, so it needs two places; these replace the single
        // one that make() gave it.
        device.setGeometries({{180.0f * k, -200.0f * k, 0.0f, 0.0f}, {180.0f * k, 150.0f * k, 0.0f, 0.0f}});
        make(*outer, "com.tarvik.SyncTransport", -320.0f, 170.0f);
        make(*outer, "com.tarvik.Clock", -320.0f, 110.0f);
        Nodlet& keys = make(*outer, "com.tarvik.test.Keys", -110.0f, 160.0f);
        Nodlet& synth = make(*outer, "com.tarvik.test.Synth", -110.0f, 60.0f);
        Nodlet& analyser = make(*outer, "com.tarvik.test.Analyser", 0.0f, -20.0f);
        Nodlet& resynth = make(*outer, "com.tarvik.test.Resynth", 0.0f, -110.0f);
        link(*outer, *outer, 1, keys, 0);  // the group's MIDI input
        link(*outer, keys, 0, synth, 1);   // inputs: sample first, then MIDI
        link(*outer, *outer, 0, synth, 0);
        link(*outer, synth, 0, analyser, 0);
        link(*outer, analyser, 0, resynth, 0);  // frequency, then magnitude
        link(*outer, analyser, 1, resynth, 1);
        link(*outer, resynth, 0, device, 0);
        link(*outer, synth, 1, device, 1);
        // The same synth output already feeds the device, so this output carries two cables.
        link(*outer, synth, 1, *inner, 0);
        link(*outer, device, 0, *outer, 0);
        // Signal types are numbered from 0, so the discrete type exists only when the count is
        // greater than its number. Without it the Steps and Gate types stay registered but are
        // never created.
        if (kSignalTypeCount > SignalDiscrete) {
            Nodlet& steps = make(*outer, "com.tarvik.test.Steps", 270.0f, 40.0f);
            Nodlet& gate = make(*outer, "com.tarvik.test.Gate", 270.0f, -50.0f);
            link(*outer, steps, 0, gate, 0);
        }
        Nodlet& muted = make(*outer, "com.tarvik.test.Echo", 120.0f, 40.0f);
        muted.setProcessingMode(Nodlet::ModeMute, false);
        Nodlet& bypassed = make(*outer, "com.tarvik.test.Chorus", 120.0f, -50.0f);
        bypassed.setProcessingMode(Nodlet::ModeBypass, false);
        bypassed.setCustomBodyColour(0.2f, 0.6f, 0.3f, 1.0f);
        link(*outer, synth, 0, muted, 0);
        link(*outer, muted, 0, bypassed, 0);

        const std::string path = folder / "nested.nodlet";
        EXPECT_TRUE(document->saveDocument(path, nullptr, true, true));
        return path;
    }

    // Declared first and so destroyed last: the types are withdrawn only after the other members
    // are gone.
    std::unique_ptr<PinsFactory> factory;
    ScratchFolder folder;
    MessageRecorder messages;
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    // Null while there is no canvas; TearDown uses that to decide whether there is one to destroy.
    Patchbay* canvas = nullptr;
    double scale = 1.0;
};

TEST_F(PatchbayTest, DefaultPatchScreenshot)
{
    showDefaultPatch();
    drawFrames(2);
    EXPECT_DOUBLE_EQ(canvas->getBackingScale(), scale);
    // A body per module, two for a duplex device; a cable per link.
    size_t bodies = 0;
    for (const auto& [uid, module] : document->getRoot()->getChildMap())
        bodies += Body::isSplit(module) ? 2 : 1;
    // The comparisons with the document would also hold for an empty patch, 0 against 0. The lower
    // bounds here and for the cables rule that out.
    EXPECT_GE(bodies, 6u);
    EXPECT_EQ(childrenOf<Body>().size(), bodies);
    EXPECT_EQ(childrenOf<Cable>().size(), document->getRoot()->getLinks().size());
    EXPECT_GE(childrenOf<Cable>().size(), 5u);
    shot("canvas-default");
}

TEST_F(PatchbayTest, NestedGroupsScreenshot)
{
    const std::string path = writeNestedPatch();
    ASSERT_TRUE(document->openDocument(path, nullptr));
    // The group is looked up by name in the reopened document, since the one built in
    // writeNestedPatch was only the source of the saved file.
    NodletGroup* outer = nullptr;
    for (const auto& [uid, child] : document->getRoot()->getChildMap())
        if (child->getName() == "Outer")
            outer = dynamic_cast<NodletGroup*>(child);
    ASSERT_NE(outer, nullptr);
    makeCanvas();
    canvas->setGroup(outer);
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    centreView();
    drawFrames(3);
    Scene* scene = canvas->getScene();
    EXPECT_EQ(scene->groupPath(), "Song / Outer");
    for (Body* body : childrenOf<Body>())
        EXPECT_TRUE(body->module->isEnabled()) << body->module->getName();
    // Only links of the shown group count. Outer was built with 13 of them, or 12 without the
    // discrete type; the two inside Inner belong to that group and get no cable here.
    size_t expectedCables = outer->getLinks().size();
    EXPECT_EQ(childrenOf<Cable>().size(), expectedCables);
    for (Cable* cable : childrenOf<Cable>())
        EXPECT_TRUE(cable->isValid());
    shot("canvas-nested");

    scene->setCablesHidden(true);
    drawFrames(1);
    shot("canvas-nested-no-cables");
    // Checked last so that it covers saving, opening and drawing alike.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PatchbayTest, ViewportFollowsTheBackingScale)
{
    makeCanvas();
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    Scene* scene = canvas->getScene();
    // Takes logical units: at scale 2 the OpenGL viewport becomes 1600 x 1200, and the window's
    // point 0, 0 lies at -800, -600 in the scene, whose origin is in the middle of the view. The
    // viewport is read from the current context, so a frame has to be drawn first.
    scene->setViewport(800, 600);
    GLint view[4] = {};
    glGetIntegerv(GL_VIEWPORT, view);
    EXPECT_EQ(view[2], int(800 * scale));
    EXPECT_EQ(view[3], int(600 * scale));
    Vec3f corner = scene->unprojectPoint(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(corner.x, float(-400 * scale));
    EXPECT_FLOAT_EQ(corner.y, float(-300 * scale));
}

TEST_F(PatchbayTest, FirstPaintSetsUpAndTheNextDrawsAndTakesTheRequest)
{
    // The setting and the log capture both come before the canvas, because the set-up that reads
    // the one and writes to the other runs at an early paint.
    writeConfigIntValue("GL.antialiasedlines", 0);
    LogCapture log;
    makeCanvas();
    instance->setRedrawFlag(1);
    ASSERT_TRUE(waitUntil([&] { return canvas->getScene()->isReady(); }));
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    EXPECT_EQ(instance->getRedrawFlag(), 0);
    EXPECT_FALSE(canvas->paintState().needsRedraw);
    EXPECT_FALSE(canvas->paintState().glSetupPending);
    EXPECT_EQ(canvas->glErrorFrames(), 0);
    EXPECT_TRUE(log.contains("Not using OpenGL Antialiased Lines"));
    EXPECT_TRUE(log.contains("OpenGL Renderer: "));
    EXPECT_TRUE(log.errors().empty());

    // Showing no group empties the scene; painting it draws nothing.
    canvas->setGroup(nullptr);
    EXPECT_TRUE(canvas->getScene()->getChildren().empty());
    // An empty scene still counts as a drawn frame, otherwise this wait would run out.
    drawFrames(1);
}

TEST_F(PatchbayTest, WhileRenderingOfflineTheCanvasStillPaints)
{
    LogCapture quiet;
    makeCanvas();
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    // Offline blocks run back to back: some block is always running.
    instance->setOffline(true);
    // The flag stays up for the whole wait, so a paint that held back until the block had ended
    // would never come and drawFrames would fail.
    instance->setBlockRunning(1);
    drawFrames(1);
    instance->setBlockRunning(0);
    instance->setOffline(false);
}

TEST_F(PatchbayTest, FixedPinsFollowAZoomChangeOnTheNextFrameOnly)
{
    NodletGroup& root = *document->getRoot();
    // Gives the otherwise empty root a single input, so the scene's first child is that pin.
    root.setChannels(1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    makeCanvas();
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    Scene* scene = canvas->getScene();
    auto* pin = dynamic_cast<Connector*>(scene->getChildren().at(0));
    ASSERT_TRUE(pin && pin->fixed);
    float y = pin->position.y;
    // The pin is moved by previousZoom / zoom, here 1.0 / 1.1. The second frame shows that the
    // change is applied once: repeated, it would give y / 1.21 instead of y / 1.1.
    scene->previousZoom = 1.0;
    root.zoom = 1.1;
    scene->zoomChanged = true;
    drawFrames(1);
    EXPECT_FALSE(scene->zoomChanged);
    EXPECT_FLOAT_EQ(pin->position.y, y / 1.1f);
    drawFrames(1);
    EXPECT_FLOAT_EQ(pin->position.y, y / 1.1f);
}

TEST_F(PatchbayTest, AWindowMovedOffTheCanvasGetsTheLastFrameBackUndrawn)
{
    showDefaultPatch();
    wxImage before(shot("canvas-before-cover"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(before.IsOk());
    const int drawn = canvas->framesDrawn();
    const int replayed = canvas->framesReplayed();

    // A window over the canvas goes away: the window system has the canvas
    // paint what it uncovers, and nothing in the scene changed.
    auto* cover = new wxFrame(nullptr, wxID_ANY, "cover", canvas->GetScreenPosition() + wxPoint(40, 40),
                              wxSize(400, 300));
    cover->Show();
    pump(150);
    cover->Destroy();
    // Either counter ends the wait, so a canvas that wrongly draws anew fails at the next line
    // with a clear message instead of running into the time limit.
    ASSERT_TRUE(waitUntil([&] { return canvas->framesReplayed() > replayed || canvas->framesDrawn() > drawn; }));
    EXPECT_EQ(canvas->framesDrawn(), drawn);
    EXPECT_GT(canvas->framesReplayed(), replayed);
    wxImage after(shot("canvas-after-cover"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(after.IsOk());
    ASSERT_EQ(after.GetSize(), before.GetSize());
    // wxImage holds three bytes per pixel, and the sizes were asserted equal first, so the
    // comparison stays within both buffers.
    EXPECT_EQ(std::memcmp(after.GetData(), before.GetData(), size_t(3 * before.GetWidth() * before.GetHeight())), 0);

    // A change of the scene is drawn; so is the uncovered canvas of another
    // size, which the kept frame does not fit.
    drawFrames(1);
    EXPECT_EQ(canvas->framesDrawn(), drawn + 1);
    const wxSize size = frame->GetClientSize();
    frame->SetClientSize(size.x - 100, size.y - 80);
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() > drawn + 1; }));
    EXPECT_EQ(canvas->glErrorFrames(), 0);
}

TEST_F(PatchbayTest, AFrameDrawnInPartsServesTheEventsBetweenThemAndShowsTheWholeScene)
{
    showDefaultPatch();
    // With so long a limit the frame is finished in one part, which gives the reference picture
    // for the frame drawn in parts.
    canvas->setFramePartSeconds(1000.0);
    drawFrames(1);
    wxImage whole(shot("canvas-frame-whole"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(whole.IsOk());

    // One module, pin or cable a part: events posted while the frame is
    // drawn are served before it is shown.
    canvas->setFramePartSeconds(0.0);
    const int drawn = canvas->framesDrawn();
    int served = 0;
    // Starts at -1, which no frame count can equal, so an event that was never served cannot pass
    // for one served in time.
    int shownWhenServed = -1;
    canvas->requestRedraw();
    // Update() paints at once instead of waiting for the event loop. With a limit of 0 that paint
    // leaves the frame unfinished, so the event posted next is queued between two parts.
    canvas->Update();
    ASSERT_TRUE(canvas->framePending());
    canvas->CallAfter([&] {
        ++served;
        shownWhenServed = canvas->framesDrawn();
    });
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() > drawn; }));
    EXPECT_EQ(served, 1);
    EXPECT_EQ(shownWhenServed, drawn);
    EXPECT_FALSE(canvas->framePending());
    wxImage parts(shot("canvas-frame-parts"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(parts.IsOk());
    ASSERT_EQ(parts.GetSize(), whole.GetSize());
    EXPECT_EQ(std::memcmp(parts.GetData(), whole.GetData(), size_t(3 * whole.GetWidth() * whole.GetHeight())), 0);

    // The scene emptied between two parts (the patch closed) ends the frame
    // early, and the change is drawn in the next one.
    canvas->requestRedraw();
    canvas->Update();
    ASSERT_TRUE(canvas->framePending());
    canvas->setGroup(nullptr);
    // Counted from drawn: the frame in parts was the first, the one cut short is the second, and
    // the third shows the emptied scene.
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= drawn + 3; }));
    EXPECT_FALSE(canvas->paintState().needsRedraw);
    EXPECT_EQ(canvas->glErrorFrames(), 0);
}

TEST_F(PatchbayTest, PinChangeEventRebuildsTheBodyAndKeepsTheCables)
{
    NodletGroup& root = *document->getRoot();
    auto* plug = new GrowingModule;
    addTo(root, plug, -100.0f, 0.0f);
    // with() returns a reference to the new module, and taking its address gives the pointer back
    // that addTo needs.
    Nodlet* sink = addTo(root, &(new PinsModule("com.tarvik.test.Sink", "Sink"))->with(SignalSample, 2, 0), 60.0f,
                         -100.0f);
    link(root, *plug, 1, *sink, 1);
    makeCanvas();
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    InstanceEvent event(InstanceEvent::PinsChanged, plug->uidRef());
    // No events are pumped between this call and the checks below, so the rebuild has to happen
    // within pushEvent itself. Bodies and cables are fetched only afterwards, because the old body
    // may be gone.
    instance->pushEvent(InstanceEvent::PinsChanged, &event);
    EXPECT_TRUE(canvas->paintState().needsRedraw);
    std::vector<Body*> bodies;
    Scene* scene = canvas->getScene();
    scene->findBodies(scene->getChildren().begin(), scene->getChildren().end(), plug, bodies);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]->getChildren().size(), 5u);  // one input, four outputs
    EXPECT_FLOAT_EQ(bodies[0]->position.x, -100.0f);
    ASSERT_EQ(childrenOf<Cable>().size(), 1u);
    EXPECT_TRUE(childrenOf<Cable>()[0]->isValid());
    drawFrames(1);
}

TEST_F(PatchbayTest, SetUpWaitsForAGroupToShow)
{
    makeCanvas();
    // Comes before any event is served, so the canvas has not been painted with a group yet. The
    // fixed wait that follows is needed because the test expects nothing to happen.
    canvas->setGroup(nullptr);
    pump(200);
    EXPECT_FALSE(canvas->getScene()->isReady());
    EXPECT_TRUE(canvas->paintState().glSetupPending);
    canvas->setGroup(document->getRoot());
    ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
}

TEST_F(PatchbayTest, WithoutAnOpenGLContextTheCanvasStaysBlankAndSaysSoOnce)
{
    LogCapture log;
    makeCanvas<ContextlessPatchbay>();
    // drawFrames cannot be used, as no frame is ever counted without a context. Three separate
    // requests give the canvas the chance to repeat its message, which must still appear once.
    for (int i = 0; i < 3; ++i) {
        canvas->requestRedraw();
        pump(60);
    }
    EXPECT_FALSE(canvas->getScene()->isReady());
    EXPECT_EQ(canvas->framesDrawn(), 0);
    EXPECT_FALSE(canvas->paintState().forcedRepaint);
    size_t lines = 0;
    for (const std::string& line : log.errors())
        lines += line.find("no OpenGL context") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

// OnIdle is called directly, so the result does not hang on the timer. Two changes with the menu
// open give no rebuild; after it closes the first idle call does one for both and the second finds
// nothing left to do.
TEST_F(PatchbayTest, RegistryChangesRebuildTheMenusOnlyAfterTheMenuClosed)
{
    makeCanvas();
    canvas->setContextMenuShown(true);
    canvas->entriesAdded({});
    canvas->OnIdle(0.0);
    canvas->entriesRemoved({});
    canvas->OnIdle(0.0);
    EXPECT_EQ(canvas->contextMenuRebuilds(), 0);
    canvas->setContextMenuShown(false);
    canvas->OnIdle(0.0);
    canvas->OnIdle(0.0);
    EXPECT_EQ(canvas->contextMenuRebuilds(), 1);
}

TEST_F(PatchbayTest, LeavesTheRegistryAndTheInstanceWhenDestroyed)
{
    makeCanvas();
    // Converted while the canvas is still alive. After the deletion the pointer serves only as an
    // address to look up, and false means that it was no longer registered.
    GuiIdleListener* listener = canvas;
    instance->setCanvas(nullptr);
    delete canvas;
    // Keeps TearDown from destroying the window a second time.
    canvas = nullptr;
    EXPECT_FALSE(instance->removeGuiIdleListener(listener));
    // A registry change after the canvas went reaches nobody (an unknown
    // entry is withdrawn: the listeners are told, nothing else changes).
    Factory::instance()->removeEntry(FactoryEntry{"com.tarvik.test.Nothing", "Nothing", "Test\tNothing"});
}

} // namespace
} // namespace tarvik::test
