#include "document/DocumentTestSupport.h"
#include "document/NodletDocument.h"
#include "engine/DSPAdapter.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "engine/walk/BlockRunner.h"
#include "engine/services/CommandProcessor.h"
#include "engine/workers/DSPWorkerThread.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/GraphChangeHold.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Link.h"
#include "support/BlockDriver.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/TestModule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tarvik {
namespace {

using test::SteppedModule;
using test::TestModule;

// A patch of the real document in an instance of its own: a source into a
// module on worker 0 that no end reads (a walk's item, or left to the
// passes), and a DSP adapter holding a group of one module.
struct ClosingPatch {
    explicit ClosingPatch(const test::ScratchFolder& folder)
    {
        instance = test::makeDocumentInstance(document);
        const std::string untitled = "Untitled";
        document->openDocument(folder / "none.nodlet", &untitled);
        root = document->getRoot();
        source = add(*root, new TestModule(), 0);
        unread = static_cast<SteppedModule*>(add(*root, new SteppedModule(), 1));
        link(*root, *source, *unread);
        auto* group = new NodletGroup(nullptr);
        group->init(instance.get(), instance->getDSPInfo());
        group->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
        member = add(*group, new TestModule(), 1);
        link(*group, *group, *member);
        link(*group, *member, *group);
        std::string message;
        DSPInfo& outer = *instance->getDSPInfo();
        std::unique_ptr<DSPInfo> settings = DSPAdapter::makeInnerSettings(outer, false, 1.0, message);
        EXPECT_TRUE(settings) << message;
        adapter = new DSPAdapter(instance.get(), group, settings.get(), false, 1.0);
        EXPECT_TRUE(adapter->init(instance.get(), &outer));
        root->addNodlet(adapter);
        link(*root, *source, *adapter);
    }
    TestModule* add(NodletGroup& into, TestModule* module, uint32_t inputs)
    {
        module->pins(SignalSample, inputs, 1);
        module->init(instance.get(), instance->getDSPInfo());
        into.addNodlet(module);
        return module;
    }
    static void link(NodletGroup& in, Nodlet& from, Nodlet& to)
    {
        ASSERT_TRUE(in.linkNodlets(Link{from.getUID(), 0, to.getUID(), 0}, true));
    }

    // Deletes the adapter as an edit does, in a hold: the patch goes silent
    // (its groups' walks cannot be handed on); inHold runs before its end.
    void deleteAdapter(const std::function<void()>& inHold)
    {
        GraphChangeHold hold(instance.get());
        Nodlet* removed = root->removeNodlet(adapter->getUID(), true, true);
        ASSERT_EQ(removed, adapter);
        instance->freeRemoved(removed);
        adapter = nullptr;
        inHold();
    }

    std::unique_ptr<NodletInstance> instance;
    NodletDocument* document = nullptr;
    NodletGroup* root = nullptr;
    TestModule* source = nullptr;
    SteppedModule* unread = nullptr;
    TestModule* member = nullptr;
    DSPAdapter* adapter = nullptr;
};

class ClosingPatchPasses : public ::testing::Test {
protected:
    ClosingPatchPasses()
    {
        HostGUITimer* timer = HostGUITimer::instance();
        if (!timer->getGuiIdleList())
            timer->setup();
    }
    void TearDown() override { DSPWorkerThreadPool::destroy(); }
    // Wakes the pool as a pulling driver of another patch does, once a
    // block, and waits until the worker has run a pass for it.
    void passFromAnotherPatch(DSPWorkerThread& worker)
    {
        const uint64_t passes = worker.passCount();
        stamp_ += 64;
        DSPWorkerThreadPool::instance()->wakeWorkers(stamp_);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (worker.passCount() == passes && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ASSERT_GT(worker.passCount(), passes);
    }
    test::LogCapture quiet;
    test::ScratchFolder folder;
    uint64_t stamp_ = 1 << 20;
};

// A patch goes silent (an adapter deleted with its groups) or closes
// (another opened over it, its instance deleted) while passes of the shared
// pool, which another patch's block wakes, run: none runs a module of it
// meanwhile, though the GUI thread waits in the middle, as a descheduled
// one would (in the hold; in the step unlinking the module on a worker).
// Once the silent hold ends, the patch's own blocks run that module again.
TEST_F(ClosingPatchPasses, APassAnotherPatchWakesRunsNoModuleOfAPatchSilentOrClosing)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(1);
    DSPWorkerThread& worker = *pool->getWorker(0);
    enum Kind { AdapterDeleted, OpenedOver, InstanceDeleted };
    const std::pair<const char*, Kind> cases[] = {
        {"an adapter deleted", AdapterDeleted},
        {"another patch opened over it", OpenedOver},
        {"its instance deleted", InstanceDeleted},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        ClosingPatch patch(folder);
        ASSERT_EQ(pool->assignWorker(patch.unread, 0), 0);
        ASSERT_EQ(pool->assignWorker(patch.member, 0), 0);
        patch.instance->OnIdle(0);
        std::atomic<bool> watched{false};
        std::atomic<int> ranInPasses{0};
        for (TestModule* m : {patch.source, static_cast<TestModule*>(patch.unread), patch.member})
            m->onProcess = [&](TestModule&) { ranInPasses.fetch_add(watched.load() ? 1 : 0); };
        auto passes = [&] {
            for (int pass = 0; pass < 3; ++pass)
                passFromAnotherPatch(worker);
        };
        watched = true;
        if (kind == AdapterDeleted) {
            patch.deleteAdapter(passes);
        } else {
            int steps = 0;
            patch.unread->inStep = [&] {
                ++steps;
                passes();
            };
            const std::string untitled = "Untitled";
            if (kind == OpenedOver)
                patch.document->openDocument(folder / "other.nodlet", &untitled);
            else
                patch.instance.reset();
            EXPECT_GE(steps, 1) << "the close unlinked the module";
        }
        watched = false;
        EXPECT_EQ(ranInPasses.load(), 0) << "runs of the patch's modules in the passes";
        if (kind == AdapterDeleted) {
            const int before = patch.unread->blocks;
            ASSERT_TRUE(patch.instance->getBlockRunner()->runBlock(stamp_ += 64));
            EXPECT_EQ(patch.unread->blocks, before + 1) << "played by the patch's walk after the hold";
            passFromAnotherPatch(worker);
            EXPECT_EQ(patch.unread->blocks, before + 1) << "and by no pass";
            pool->removeFromWorker(0, patch.unread);
        } else {
            EXPECT_TRUE(worker.getModules().empty());
        }
    }
}

} // namespace
} // namespace tarvik
