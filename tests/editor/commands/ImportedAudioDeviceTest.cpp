#include "devices/audio/AudioDeviceFactory.h"
#include "devices/manager/DeviceManager.h"
#include "editor/commands/history/SelectionSnapshot.h"
#include "editor/commands/modules/ReplaceNodletCommand.h"
#include "document/xml/XMLSerializer.h"
#include "engine/NodletInstance.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/Factory.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ShownTexts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

class ImportedAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceManager::destroy();
        host = std::make_unique<PatchHost>(48000, 64);
    }
    void TearDown() override
    {
        host.reset();
        DeviceManager::destroy();
    }
    DeviceManager& devices() { return *DeviceManager::instance(); }
    // One duplex card, offered by a registry built anew.
    void offerOneCard()
    {
        auto card = std::make_unique<AudioDeviceRecord>();
        card->kind = AudioDeviceRecord::Duplex;
        card->uniqueName = "Card";
        card->displayName = "Card(duplex)";
        card->maxInputs = card->maxOutputs = 2;
        card->numSampleRates = 1;
        card->sampleRates[0] = 48000;
        card->available = card->valid = card->listed = true;
        std::vector<std::unique_ptr<AudioDeviceRecord>> list;
        list.push_back(std::move(card));
        devices().setAudioDevices(std::move(list));
        Factory::destroy();
        FactorySetup setup = FactorySetup::standard();
        setup.audioDevices = AudioDeviceFactory::source();
        Factory::setSetup(setup);
    }
    NodletInstance* instance() { return &host->instance(); }

    std::unique_ptr<PatchHost> host;
};

// A patch imported into one that has its audio device: the imported device
// is refused for the one-device rule, said once as such, and leaves nothing
// in its place (a placeholder would be saved with the patch).
TEST_F(ImportedAudioDeviceTest, ASecondDeviceIsRefusedAndLeavesNoPlaceholder)
{
    offerOneCard();
    // The patch's own device reserved, then also driving (in use: it is not
    // offered any more, as while the patch plays).
    std::unique_ptr<Nodlet> first(Factory::instance()->newInstance(instance(), "AudioDuplex_0", "UID_1"));
    ASSERT_NE(first, nullptr);
    for (const bool inUse : {false, true}) {
        SCOPED_TRACE(inUse ? "in use" : "reserved");
        devices().getAudioDevice(0)->available = !inUse;
        ShownTexts messenger;
        UserMessenger::install(&messenger);
        LogCapture log;
        XMLSerializer serializer;
        std::unique_ptr<NodletGroup> imported = serializer.loadText(
            "<?xml version=\"1.0\"?>\n<BoardLayout>\n<NodletGroup id=\"UID_2\" displayName=\"Song\">\n"
            "<Nodlet id=\"UID_3\" type=\"AudioDuplex_1\" displayName=\"Card(duplex)\"/>\n"
            "<Nodlet id=\"UID_4\" type=\"AudioDuplex_0\"/>\n"
            "</NodletGroup>\n</BoardLayout>\n",
            instance(), nullptr);
        UserMessenger::install(nullptr);
        ASSERT_NE(imported, nullptr);
        std::vector<Nodlet*> children;
        imported->getChildren(children);
        EXPECT_TRUE(children.empty()) << children.front()->getTypeId();
        EXPECT_FALSE(log.contains("not available in this build"));
        EXPECT_FALSE(messenger.shown.empty());
        for (const std::string& message : messenger.shown)
            EXPECT_EQ(message, "Cannot create nodlet\nOnly one audio device on the patchbay at the same time");
    }
    first.reset();
    Factory::destroy();
    Factory::setSetup(FactorySetup::standard());
}

// The patch's device replaced and brought back by Undo (the module itself,
// taken into use again) still holds the patch's one device: a pasted copy
// of it is refused for that rule, not kept as a placeholder of a type
// "not available in this build".
TEST_F(ImportedAudioDeviceTest, ADeviceBroughtBackByUndoStillRefusesAPastedCopy)
{
    offerOneCard();
    Nodlet* device = Factory::instance()->newInstance(instance(), "AudioDuplex_0", "UID_1");
    ASSERT_NE(device, nullptr);
    device->init(instance(), instance()->getDSPInfo());
    host->root().addNodlet(device);
    device->acquire();
    const std::string copy = SelectionSnapshot::write({device}, {});
    for (const bool redone : {false, true}) {
        SCOPED_TRACE(redone ? "undo, redo, undo" : "undo");
        ReplaceNodletCommand replace(&host->root(), device, "com.tarvik.Gain", instance());
        ASSERT_TRUE(replace.Do());
        if (redone) {
            ASSERT_TRUE(replace.Undo());
            ASSERT_TRUE(replace.Do());
        }
        ASSERT_TRUE(replace.Undo());
        ASSERT_EQ(host->root().getNodlet("UID_1"), device);
        EXPECT_TRUE(devices().holdsDevice(instance()));

        ShownTexts messenger;
        UserMessenger::install(&messenger);
        LogCapture log;
        const SelectionSnapshot::Loaded pasted = SelectionSnapshot::load(copy, &host->root(), instance(), false);
        UserMessenger::install(nullptr);
        EXPECT_TRUE(pasted.added.empty());
        EXPECT_FALSE(log.contains("not available in this build"));
        EXPECT_EQ(messenger.shown,
                  std::vector<std::string>{"Cannot create nodlet\nOnly one audio device on the patchbay at the same time"});
    }
    Factory::destroy();
    Factory::setSetup(FactorySetup::standard());
}

} // namespace
} // namespace tarvik::test
