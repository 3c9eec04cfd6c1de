#include "editor/gui/CanvasFrameTest.h"
#include "editor/canvas/patchbay/PatchbayDropTarget.h"
#include "model/parameters/Parameter.h"
#include "modules/math/Constant.h"
#include "platform/preferences/Settings.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tarvik::test {
namespace {

// "Faster DSP Changes" off: a DSP change saves the patch and reads it again.
// The canvas must then show the new modules, each box where its module was
// with its values, and the patch keep its unsaved changes.
class PatchbayDSPReloadTest : public CanvasFrameTest {
protected:
    void TearDown() override
    {
        writeConfigIntValue("DSP.useOldResetDSP", 0);
        CanvasFrameTest::TearDown();
    }
};

TEST_F(PatchbayDSPReloadTest, TheReadAgainPatchShowsEveryModuleWhereItWasWithItsValues)
{
    LogCapture quiet;
    auto* drops = dynamic_cast<PatchbayDropTarget*>(canvas->GetDropTarget());
    ASSERT_NE(drops, nullptr);
    const struct {
        int x, y;
        double value;
    } constants[] = {{150, 150, 440.0}, {400, 150, 0.3548}, {650, 150, 1.0}};
    for (const auto& c : constants)
        ASSERT_TRUE(drops->OnDropText(int(c.x / scale), int(c.y / scale), "com.tarvik.Constant"));
    ASSERT_TRUE(drops->OnDropText(int(400 / scale), int(450 / scale), "com.tarvik.Gain"));
    struct Seen {
        std::string type;
        float x, y;
        double value;
    };
    std::map<std::string, Seen> before;
    for (const auto& [uid, module] : root()->getChildMap()) {
        double value = 0.0;
        if (dynamic_cast<Constant*>(module)) {
            const double wanted = constants[before.size() % 3].value;
            module->getParameter(Constant::Value)->setValue(wanted);
            value = wanted;
        }
        before[uid] = {module->getTypeId(), module->getGeometry(0).x, module->getGeometry(0).y, value};
    }
    ASSERT_EQ(before.size(), 4u);
    instance->setModifiedFlag(1);

    writeConfigIntValue("DSP.useOldResetDSP", 1);
    instance->resetStaticDSP(44100, 0, 2048, 0, -1, true);
    ASSERT_TRUE(quiet.contains("config set to use old reset DSP method"));
    EXPECT_EQ(instance->getDSPInfo()->fftSize, 2048);

    EXPECT_EQ(canvas->getShownGroup(), root());
    EXPECT_EQ(instance->getModifiedFlag(), 1);
    ASSERT_EQ(bodies().size(), 4u);
    for (Body* body : bodies()) {
        Nodlet* module = body->module;
        ASSERT_EQ(root()->getChildMap().count(module->getUID()), 1u);
        ASSERT_EQ(root()->getChildMap().at(module->getUID()), module) << "a box of a module that went";
        const Seen& was = before.at(module->getUID());
        EXPECT_EQ(module->getTypeId(), was.type);
        // Places as the patch file writes them (to a hundredth).
        EXPECT_NEAR(module->getGeometry(0).x, was.x, 0.01);
        EXPECT_NEAR(module->getGeometry(0).y, was.y, 0.01);
        if (dynamic_cast<Constant*>(module)) {
            double value = 0.0;
            module->getParameter(Constant::Value)->getValue(value);
            EXPECT_DOUBLE_EQ(value, was.value);
        }
    }
    // The edits before name modules that went: the history holds none.
    EXPECT_FALSE(history->canUndo());
    shootCanvas("dsp-reload");
}

} // namespace
} // namespace tarvik::test
