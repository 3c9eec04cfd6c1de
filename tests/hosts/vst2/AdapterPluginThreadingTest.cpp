// A cable into a DSP adapter whose group holds the test plug-in, made and
// taken away while a patch plays on its own thread: the step fences the
// adapter, and the plug-in beside it (its tick and block-start pass leave it
// while fenced), and the untouched chain is heard every block. Run under the
// thread sanitizer too.
#include "devices/manager/DeviceManager.h"
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "hosts/vst2/TestPluginFixture.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "support/CableBesideBlocks.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik::test {
namespace {

TEST_F(TestPluginTest, ACableIntoAnAdapterHoldingThePluginChangesBesideTheBlocks)
{
    LogCapture quiet;
    DeviceManager::destroy();
    {
        PatchHost host(48000, 64);
        NodletInstance& instance = host.instance();
        auto* group = new NodletGroup(nullptr);
        group->init(&instance, instance.getDSPInfo());
        group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        NodletVST* vst = makeTestModule();
        vst->setContext(&instance);
        vst->init(&instance, instance.getDSPInfo());
        group->addNodlet(vst);
        ASSERT_TRUE(group->linkNodlets({group->getUID(), 0, vst->getUID(), 0}, true));
        ASSERT_TRUE(group->linkNodlets({vst->getUID(), 0, group->getUID(), 0}, true));
        std::string message;
        const std::unique_ptr<DSPInfo> settings =
            DSPAdapter::makeInnerSettings(*instance.getDSPInfo(), true, 2.0, message);
        ASSERT_TRUE(settings) << message;
        Nodlet& adapter = host.add(new DSPAdapter(&instance, group, settings.get(), true, 2.0));
        int total = 0;
        EXPECT_EQ(missedBesideACableInAndOut(host, adapter, SignalSample, total), 0) << "of " << total << " blocks";
    }
    DeviceManager::destroy();
}

} // namespace
} // namespace tarvik::test
