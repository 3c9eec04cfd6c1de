#include "document/LoadTestSupport.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/registry/Factory.h"
#include "support/LogCapture.h"
#include "support/ShownTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Patches carried between the two builds and between machines keep what
// the build or machine that opens them cannot use, and save it back.
namespace tarvik::test {
namespace {

class CarriedPatchTest : public PatchLoadTest {
protected:
    void SetUp() override { Factory::setSetup(FactorySetup::standard()); }
};

// The shipped default patch with four discrete modules as Nodlet64 saves it
// (discrete-64.nodlet), and as Nodlet32 saves it once it opened that file
// (discrete-32.nodlet); the same patch with two of them in a group whose
// pins are discrete (discrete-group-*.nodlet). The build without the
// discrete type keeps those modules' pins and the group's, and the cables
// between them inside and outside the group, says once that it cannot run
// the modules, and writes it all back; the only difference is the discrete
// counts of the modules it does run, which it has none of.
TEST_F(CarriedPatchTest, APatchCarriedBetweenTheBuildsKeepsEveryCable)
{
    const char* source = std::getenv("NODLET_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "NODLET_SOURCE_DIR is not set (run the test through ctest)";
    auto read = [&](const std::string& name) {
        std::ifstream in(std::string(source) + "/tests/document/carried/" + name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    auto linkLines = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find("<Link ") != std::string::npos)
                lines.push_back(line);
        return lines;
    };
    auto linkCount = [](NodletGroup& group) {
        size_t n = group.getLinks().size();
        for (const auto& [uid, module] : group.getChildMap())
            if (auto* inner = dynamic_cast<NodletGroup*>(module))
                n += inner->getLinks().size();
        return n;
    };
    const struct {
        const char* name;
        size_t links;
    } patches[] = {{"discrete", 11}, {"discrete-group", 15}};
    for (const auto& carried : patches) {
        SCOPED_TRACE(carried.name);
        const std::string saved64 = read(std::string(carried.name) + "-64.nodlet");
        const std::string saved32 = read(std::string(carried.name) + "-32.nodlet");
        ASSERT_EQ(linkLines(saved64).size(), carried.links);
        EXPECT_EQ(linkLines(saved32), linkLines(saved64));

        ShownTexts messages;
        UserMessenger::install(&messages);
        LogCapture log;
        XMLSerializer first;
        auto opened = load(saved64, &first);
        first.tellMissingTypes();
        UserMessenger::install(nullptr);
        ASSERT_TRUE(opened);
        EXPECT_EQ(linkCount(*opened), carried.links);
        EXPECT_FALSE(log.contains("invalid channel index"));
        EXPECT_FALSE(log.contains("non-matching channel types"));
#ifdef NODLET_DISCRETE
        EXPECT_EQ(patchText(opened.get()), saved64);
        EXPECT_TRUE(messages.shown.empty());
        // Back from Nodlet32: the same patch.
        opened.reset();
        auto back = load(saved32);
        ASSERT_TRUE(back);
        EXPECT_EQ(patchText(back.get()), saved64);
#else
        EXPECT_EQ(patchText(opened.get()), saved32);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], std::string(XMLSerializer::kMissingTypes) +
                                         "\nEvent Delay (com.tarvik.DiscreteBasicDelay)"
                                         "\nActivity (com.tarvik.discrete.Activity)"
                                         "\nTo Events (com.tarvik.discrete.AudioToDiscrete)"
                                         "\nTo Audio (com.tarvik.discrete.DiscreteToAudio)");
        // Nodlet32 saves what it saved once more.
        opened.reset();
        auto again = load(saved32);
        ASSERT_TRUE(again);
        EXPECT_EQ(patchText(again.get()), saved32);
#endif
    }
}

// A patch saved where there were more workers than here (one processor:
// none at all) keeps its worker assignments: each module runs on its worker
// where this machine has it, else where the pool can, and the save writes
// the patch's numbers back. A module assigned anew, or deleted, lets its
// number go.
TEST_F(CarriedPatchTest, WorkerAssignmentsOutliveAMachineWithFewerWorkers)
{
    std::string modules;
    std::string assignments;
    const std::pair<const char*, int> saved[] = {{"UID_900091", 0}, {"UID_900092", 3}, {"UID_900093", 6}};
    for (const auto& [uid, worker] : saved) {
        modules += std::string("<Nodlet id=\"") + uid + "\" type=\"com.tarvik.Constant\" displayName=\"" + uid +
                   "\"/>\n";
        assignments += std::string("<MPAssign nodletId=\"") + uid + "\" workerNum=\"" + std::to_string(worker) +
                       "\"/>\n";
    }
    auto assignmentLines = [](const std::string& text) {
        std::string lines;
        for (size_t at = text.find("<MPAssign "); at != std::string::npos; at = text.find("<MPAssign ", at + 1))
            lines += text.substr(at, text.find('\n', at) + 1 - at);
        return lines;
    };
    for (int workers : {0, 2}) {
        SCOPED_TRACE(workers);
        DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
        pool->createWorkers(workers);
        XMLSerializer loader;
        loader.mainLayout = true;
        auto root = load(patch(modules, assignments), &loader);
        ASSERT_TRUE(root);
        Nodlet* first = child(*root, "UID_900091");
        Nodlet* second = child(*root, "UID_900092");
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->isWorkerOwned(), workers > 0);
        EXPECT_EQ(second->isWorkerOwned(), workers > 0);
        EXPECT_EQ(assignmentLines(patchText(root.get(), &c.context, true)), assignments);

        if (workers > 0) {
            // Assigned anew, the module is saved where it runs.
            pool->removeFromWorker(second->getWorkerIndex(), second);
            EXPECT_EQ(pool->assignWorker(second, 1), 1);
        }
        delete root->removeNodlet(first->uidRef(), true, true);
        const std::string after = assignmentLines(patchText(root.get(), &c.context, true));
        EXPECT_EQ(after.find("UID_900091"), std::string::npos);
        EXPECT_NE(after.find("<MPAssign nodletId=\"UID_900092\" workerNum=\"" + std::string(workers > 0 ? "1" : "3")),
                  std::string::npos);
        EXPECT_NE(after.find("<MPAssign nodletId=\"UID_900093\" workerNum=\"6\"/>"), std::string::npos);
        root.reset();
        DSPWorkerThreadPool::destroy();
    }
}

} // namespace
} // namespace tarvik::test
