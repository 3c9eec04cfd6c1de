#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/canvas/Scene.h"
#include "engine/walk/BlockRunner.h"
#include "engine/NodletInstance.h"
#include "engine/idle/HostGUITimer.h"
#include "hosts/vst2/TestPluginFixture.h"
#include "model/groups/NodletGroup.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "widgets/harness/GuiTest.h"

#include <wx/sizer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarvik::test {
namespace {

// The test plug-in hosted in a patch that has a canvas, as in the program:
// a tone into it, its first two outputs into two sinks.
class PatchbayPluginPinsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        control = &testPluginControl();
        control->reset();
        control->ioChangeAbove = 0.9f;
    }
    void TearDown() override
    {
        if (canvas) {
            host->instance().setCanvas(nullptr);
            canvas->Destroy();
            pump(20);
        }
        GuiTest::TearDown();
        host.reset();
        HostGUITimer::destroy();
    }
    void build()
    {
        host = std::make_unique<PatchHost>(48000, 64);
        auto& tone = host->add(new ToneSource(440.0));
        vst = &host->add(makeTestModule());
        left = &host->add(new CaptureSink(1, 1 << 18));
        right = &host->add(new CaptureSink(1, 1 << 18));
        ASSERT_TRUE(host->link(tone, 0, *vst, 0));
        ASSERT_TRUE(host->link(*vst, 0, *left, 0));
        ASSERT_TRUE(host->link(*vst, 1, *right, 0));
        canvas = new Patchbay(&host->instance(), &host->root(), frame, wxID_ANY, wxDefaultPosition,
                                   wxDefaultSize, -1);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        host->instance().setCanvas(canvas);
        ASSERT_TRUE(waitUntil([&] { return canvas->framesDrawn() >= 1; }));
    }
    // What the canvas and the patch show of the plug-in after its pins changed.
    void expectRebuilt(uint32_t sampleOutputs)
    {
        ASSERT_EQ(vst->getNumOutputs(SignalSample), sampleOutputs);
        EXPECT_EQ(vst->getProcessingMode(), Nodlet::ModeProcess);
        std::vector<Link> links;
        NodletGroup::getLinksOf(host->root().getLinks(), vst->uidRef(), links);
        EXPECT_EQ(links.size(), 3u);
        EXPECT_TRUE(host->root().hasLink(Link{vst->uidRef(), 0, left->uidRef(), 0}));
        EXPECT_TRUE(host->root().hasLink(Link{vst->uidRef(), 1, right->uidRef(), 0}));
        Scene* scene = canvas->getScene();
        std::vector<Body*> bodies;
        scene->findBodies(scene->getChildren().begin(), scene->getChildren().end(), vst, bodies);
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0]->getChildren().size(), vst->getConnectors(0).size() + vst->getConnectors(1).size());
        for (const Link& link : links)
            EXPECT_NE(scene->findCable(link), nullptr);
    }
    // The loudest sample the sink recorded from the given one on.
    static Sample loudestFrom(const CaptureSink& sink, size_t first)
    {
        Sample most = 0;
        for (size_t k = first; k < sink.recorded().size(); ++k)
            most = std::max(most, Sample(std::fabs(sink.recorded()[k])));
        return most;
    }

    TestPluginControl* control = nullptr;
    std::unique_ptr<PatchHost> host;
    NodletVST* vst = nullptr;
    CaptureSink* left = nullptr;
    CaptureSink* right = nullptr;
    Patchbay* canvas = nullptr;
};

TEST_F(PatchbayPluginPinsTest, APlugInThatGainsOutputsIsRebuiltKeepsItsCablesAndPlays)
{
    LogCapture quiet;
    build();
    const uint64_t compiled = BlockRunner::compilationCount();
    PatchHost::setAndTell(*vst, 0, 1.0);  // the plug-in now has four outputs
    expectRebuilt(4);
    // Once for the bypass the plug-in's request switches on, then once for
    // the whole relinking, as after an edit.
    EXPECT_EQ(BlockRunner::compilationCount() - compiled, 2u);
    ASSERT_TRUE(host->renderOffline(4096));
    EXPECT_GT(loudestFrom(*left, 0), Sample(0.01));
}

TEST_F(PatchbayPluginPinsTest, ALatencyReportedOnceRunningGetsItsPinAndTheModulePlaysOn)
{
    LogCapture quiet;
    control->lateDelay = 480;
    build();
    ASSERT_TRUE(host->renderOffline(1024));
    vst->OnIdle(33);  // the host finds the latency and asks for new pins
    expectRebuilt(3);
    EXPECT_EQ(vst->getConnectors(Nodlet::Outputs)[2].name, "Latency in samples");
    const size_t before = left->recorded().size();
    // The count of processed frames goes on from the first run.
    ASSERT_TRUE(host->renderOffline(before + 8192));
    ASSERT_GT(left->recorded().size(), before);
    EXPECT_GT(loudestFrom(*left, before), Sample(0.01));
}

} // namespace
} // namespace tarvik::test
