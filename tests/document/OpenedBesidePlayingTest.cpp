#include "document/DocumentTestSupport.h"
#include "document/NodletDocument.h"
#include "engine/NodletInstance.h"
#include "engine/services/CommandProcessor.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "model/registry/Factory.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/PatchHost.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace tarvik {
namespace {

// An instance of the real document beside the test's playing one.
struct OpenedPatch {
    OpenedPatch()
    {
        instance = test::makeDocumentInstance(document);
    }
    NodletGroup& root() { return *document->getRoot(); }
    Nodlet* make(NodletGroup& into, const std::string& type)
    {
        Nodlet* module = Factory::instance()->newInstance(instance.get(), type, "");
        module->init(instance.get(), instance->getDSPInfo());
        into.addNodlet(module);
        return module;
    }
    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
};

// A file of a few hundred Gains in a chain, a group of two of them and a
// Gain on worker 0 of the shared pool.
std::string writeLargePatch(const test::ScratchFolder& folder)
{
    OpenedPatch made;
    const std::string untitled = "Untitled";
    made.document->openDocument(folder / "none.nodlet", &untitled);
    NodletGroup& root = made.root();
    Nodlet* last = nullptr;
    for (int i = 0; i < 300; ++i) {
        Nodlet* gain = made.make(root, "com.tarvik.Gain");
        if (last) {
            EXPECT_TRUE(root.linkNodlets(Link{last->getUID(), 0, gain->getUID(), 0}, true));
        }
        last = gain;
    }
    auto* group = new NodletGroup(&root);
    group->init(made.instance.get(), made.instance->getDSPInfo());
    root.addNodlet(group);
    group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    Nodlet* first = made.make(*group, "com.tarvik.Gain");
    Nodlet* second = made.make(*group, "com.tarvik.Gain");
    EXPECT_TRUE(group->linkNodlets(Link{group->getUID(), 0, first->getUID(), 0}, true));
    EXPECT_TRUE(group->linkNodlets(Link{first->getUID(), 0, second->getUID(), 0}, true));
    EXPECT_TRUE(group->linkNodlets(Link{second->getUID(), 0, group->getUID(), 0}, true));
    EXPECT_TRUE(root.linkNodlets(Link{last->getUID(), 0, group->getUID(), 0}, true));
    Nodlet* worked = made.make(root, "com.tarvik.Gain");
    EXPECT_TRUE(root.linkNodlets(Link{group->getUID(), 0, worked->getUID(), 0}, true));
    EXPECT_EQ(DSPWorkerThreadPool::instance()->assignWorker(worked, 0), 0);
    const std::string path = folder / "large.nodlet";
    EXPECT_TRUE(made.document->saveDocument(path, nullptr, false, false));
    return path;
}

// A patch plays on a driver's thread, its source on worker 0 of the pool
// the other patch's worker-owned Gain joins, while another instance opens
// the large file and closes it (another patch opened over it, the instance
// deleted), again and again: every block of the playing patch is heard.
TEST(OpenedBesidePlaying, APlayingPatchHearsEveryBlockWhileAnotherOpensAndCloses)
{
    test::LogCapture quiet;
    test::ScratchFolder folder;
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(1);
    const std::string path = writeLargePatch(folder);
    {
        test::PatchHost playing(44100, 64);
        TestModule* source = nullptr;
        TestModule* end = nullptr;
        ASSERT_TRUE(test::addUntouchedChain(playing, source, end));
        ASSERT_EQ(pool->assignWorker(source, 0), 0);
        playing.instance().OnIdle(0);
        test::BlockDriver driver(playing.instance(), *source, *end);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (driver.ran.load() <= 4 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        int opened = 0;
        for (int round = 0; round < 4; ++round) {
            OpenedPatch other;
            const std::string untitled = "Untitled";
            opened += other.document->openDocument(path, nullptr) ? 1 : 0;
            other.instance->OnIdle(0);
            EXPECT_EQ(pool->getWorker(0)->getModules().size(), 2u) << "the playing source and the loaded Gain";
            other.document->openDocument(folder / "none.nodlet", &untitled);
            opened += other.document->openDocument(path, nullptr) ? 1 : 0;
            other.instance->OnIdle(0);
        }
        const int ran = driver.ran.load();
        driver.stop();
        EXPECT_EQ(opened, 8);
        EXPECT_GT(ran, 4);
        EXPECT_EQ(driver.missed.load(), 0) << "blocks of the playing patch not heard";
        pool->removeFromWorker(0, source);
    }
    DSPWorkerThreadPool::destroy();
}

} // namespace
} // namespace tarvik
