#include "hosts/vst3/NodletVST3EventList.h"
#include "hosts/vst3/NodletVST3ParameterChanges.h"
#include "hosts/vst3/NodletVST3ParameterValueQueue.h"
#include "hosts/vst3/VST3DLLCache.h"
#include "hosts/vst3/VST3Host.h"
#include "hosts/vst3/VST3HostAttributeList.h"
#include "hosts/vst3/VST3HostMessage.h"
#include "hosts/vst3/VST3ValueCrossing.h"
#include "hosts/vst3/Vst3Fixture.h"
#include "util/threads/ThreadRole.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace tarvik::test {
namespace {

using namespace vst3;

const Uid kUnknownId{0x12345678, 0x9ABCDEF0, 0x12345678, 0x9ABCDEF0};

TEST(Vst3HostObjects, HostNamesItselfAndMakesOnlyMatchingObjects)
{
    VST3Host& host = *VST3Host::instance();
    String128 name = {};
    EXPECT_EQ(host.getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"Tarvik Nodlet");
    EXPECT_EQ(name[13], 0);

    TUID message, list, unknown;
    std::memcpy(message, IMessage::iid.bytes, 16);
    std::memcpy(list, IAttributeList::iid.bytes, 16);
    std::memcpy(unknown, kUnknownId.bytes, 16);
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(host.createInstance(message, list, &obj), kResultFalse);
    EXPECT_EQ(obj, nullptr);
    ASSERT_EQ(host.createInstance(message, message, &obj), kResultOk);
    auto* m = static_cast<IMessage*>(obj);
    EXPECT_EQ(m->getMessageID(), nullptr);
    m->setMessageID("parameters");
    EXPECT_STREQ(m->getMessageID(), "parameters");
    EXPECT_EQ(m->getAttributes(), m->getAttributes());
    EXPECT_EQ(m->release(), 0u);

    // Unknown interfaces: the host answers 1, messages and lists -1.
    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(host.queryInterface(unknown, &obj), kResultFalse);
    EXPECT_EQ(obj, nullptr);
    ASSERT_EQ(host.createInstance(list, list, &obj), kResultOk);
    auto* attributes = static_cast<IAttributeList*>(obj);
    EXPECT_EQ(attributes->queryInterface(unknown, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    VST3HostMessage own;
    EXPECT_EQ(own.queryInterface(unknown, &obj), kNoInterface);
    EXPECT_EQ(attributes->release(), 0u);
}

TEST(Vst3HostObjects, AttributesReplaceAndTextsStayWithinTheirRoom)
{
    auto* list = new VST3HostAttributeList();
    EXPECT_EQ(list->setInt("a", 7), kResultTrue);
    EXPECT_EQ(list->setString("a", u"abc"), kResultTrue);
    EXPECT_EQ(list->count(), 1u);
    int64 i = 0;
    EXPECT_EQ(list->getInt("missing", i), kResultFalse);

    // Two units of room: one unit and the terminating zero; four: all three.
    TChar small[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(list->getString("a", small, 4), kResultTrue);
    EXPECT_EQ(small[0], u'a');
    EXPECT_EQ(small[1], 0);
    EXPECT_EQ(small[2], u'x');
    TChar room[4] = {u'x', u'x', u'x', u'x'};
    list->getString("a", room, sizeof room);
    EXPECT_EQ(std::u16string(room), u"abc");

    const uint8_t bytes[3] = {1, 2, 3};
    list->setBinary(nullptr, bytes, 3);
    const void* data = nullptr;
    uint32 size = 99;
    ASSERT_EQ(list->getBinary("", data, size), kResultTrue);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(static_cast<const uint8_t*>(data)[2], 3);
    EXPECT_EQ(list->setBinary("empty", nullptr, 0), kResultTrue);
    ASSERT_EQ(list->getBinary("empty", data, size), kResultTrue);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(list->getBinary("none", data, size), kResultFalse);
    EXPECT_EQ(list->setBinary("huge", bytes, VST3HostAttributeList::kMaxBinaryBytes + 1), kResultFalse);
    list->release();
}

TEST(Vst3HostObjects, ABundleIsEnteredOnceAndCountedPerUse)
{
    testVst3Control().reset();
    VST3DLLCache& cache = *VST3DLLCache::instance();
    const std::string path = testBundle();
    const int32_t before = cache.useCount(path);
    bool failed = false;
    PBundleCode* first = cache.load(path, failed);
    PBundleCode* second = cache.load(path, failed);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(failed);
    EXPECT_EQ(cache.entryCalls(path), 1);
    EXPECT_EQ(cache.useCount(path), before + 2);
    EXPECT_LE(testVst3Control().entryCalls, 1);
    cache.release(path);
    cache.release(path);
    EXPECT_EQ(cache.useCount(path), before);
    cache.release("/no/such.vst3");

    EXPECT_EQ(cache.load("/no/such/Plugin.vst3", failed), nullptr);
    EXPECT_EQ(cache.useCount("/no/such/Plugin.vst3"), 0);
}

TEST(Vst3Queues, PointsStaySortedOnePerOffset)
{
    NodletVST3ParameterValueQueue q(3);
    int32 index = -1;
    q.addPoint(64, 0.1, index);
    q.addPoint(0, 0.2, index);
    q.addPoint(32, 0.3, index);
    EXPECT_EQ(index, 1);
    q.addPoint(32, 0.4, index);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(q.getPointCount(), 3);
    const int32 expectedOffsets[] = {0, 32, 64};
    const double expectedValues[] = {0.2, 0.4, 0.1};
    for (int32 i = 0; i < 3; ++i) {
        int32 offset = -1;
        double value = -1;
        ASSERT_EQ(q.getPoint(i, offset, value), kResultOk);
        EXPECT_EQ(offset, expectedOffsets[i]);
        EXPECT_EQ(value, expectedValues[i]);
    }
    int32 offset = 7;
    double value = 7;
    EXPECT_EQ(q.getPoint(3, offset, value), kResultFalse);
    EXPECT_EQ(offset, 7);
    // The room is fixed: a fifth offset is refused.
    q.addPoint(1, 0.0, index);
    EXPECT_EQ(q.addPoint(2, 0.0, index), kResultFalse);
    EXPECT_EQ(q.getPointCount(), 4);
}

TEST(Vst3Queues, ChangesReuseTheirPoolAndNeverGrowInABlock)
{
    NodletVST3ParameterChanges changes;
    changes.prepare(2, 8);
    int32 index = -1;
    IParamValueQueue* a = changes.addParameterData(5, index);
    EXPECT_EQ(changes.addParameterData(5, index), a);
    EXPECT_EQ(index, 0);
    EXPECT_NE(changes.addParameterData(6, index), nullptr);
    EXPECT_EQ(changes.addParameterData(7, index), nullptr);
    EXPECT_EQ(changes.getParameterCount(), 2);
    EXPECT_EQ(changes.getParameterData(2), nullptr);
    a->addPoint(0, 1.0, index);
    changes.clear();
    IParamValueQueue* reused = changes.addParameterData(9, index);
    EXPECT_EQ(reused, a);
    EXPECT_EQ(reused->getParameterId(), 9u);
    EXPECT_EQ(reused->getPointCount(), 0);
    EXPECT_EQ(changes.poolSize(), 2u);

    void* obj = nullptr;
    TUID unknown;
    std::memcpy(unknown, kUnknownId.bytes, 16);
    EXPECT_EQ(changes.queryInterface(unknown, &obj), kResultFalse);
    EXPECT_EQ(reused->queryInterface(unknown, &obj), kNoInterface);
}

TEST(Vst3Queues, EventListHoldsItsCapacityAndSurvivesExtraReleases)
{
    NodletVST3EventList list;
    Event e{};
    for (int32 i = 0; i < NodletVST3EventList::kCapacity; ++i) {
        e.sampleOffset = i;
        ASSERT_EQ(list.addEvent(e), kResultOk);
    }
    EXPECT_EQ(list.addEvent(e), kResultFalse);
    EXPECT_EQ(list.getEventCount(), 256);
    Event out{};
    EXPECT_EQ(list.getEvent(256, out), kResultFalse);
    ASSERT_EQ(list.getEvent(255, out), kResultOk);
    EXPECT_EQ(out.sampleOffset, 255);
    for (int i = 0; i < 5; ++i)
        list.release();
    EXPECT_EQ(list.getEventCount(), 256);
}

TEST(Vst3ValueCrossing, TheNewestValueOfEachParameterArrivesOnce)
{
    VST3ValueCrossing crossing;
    crossing.prepare({3, 1, 2}, 2);
    crossing.set(3, 0.5);
    crossing.set(3, 0.7);
    crossing.set(1, 0.1);
    crossing.set(99, 0.9);
    double value = 0;
    ASSERT_TRUE(crossing.pending(3, value));
    EXPECT_EQ(value, 0.7);
    std::map<uint32_t, double> got;
    int calls = 0;
    crossing.take([&](uint32_t id, double v) {
        got[id] = v;
        ++calls;
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(got, (std::map<uint32_t, double>{{1, 0.1}, {3, 0.7}, {99, 0.9}}));
    crossing.take([&](uint32_t, double) { ++calls; });
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(crossing.pending(3, value));
}

TEST(Vst3ValueCrossing, ManyProducersLoseNoValue)
{
    VST3ValueCrossing crossing;
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < 64; ++i)
        ids.push_back(i);
    crossing.prepare(ids);
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&crossing, t] {
            ThreadRole::setCurrent(t % 2 ? ThreadRole::RealTime : ThreadRole::Background);
            for (int round = 1; round <= 2000; ++round)
                for (uint32_t id = static_cast<uint32_t>(t); id < 64; id += 4)
                    crossing.set(id, round);
        });
    std::map<uint32_t, double> last;
    auto drain = [&] { crossing.take([&](uint32_t id, double v) { last[id] = v; }); };
    for (int i = 0; i < 200; ++i)
        drain();
    for (std::thread& p : producers)
        p.join();
    drain();
    ASSERT_EQ(last.size(), 64u);
    for (const auto& [id, v] : last)
        EXPECT_EQ(v, 2000.0) << id;
    EXPECT_EQ(crossing.dropped(), 0u);
}

} // namespace
} // namespace tarvik::test
