#include "modules/adapters/PolyphonicNodlet.h"

#include "engine/workers/DSPWorkerThreadPool.h"
#include "engine/workers/ProcessingThread.h"
#include "modules/adapters/VoiceTestSupport.h"
#include "platform/hosttime/PHostTime.h"
#include "support/HeavyNodlets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace tarvik::test {
namespace {

// Plays a note at every block and ends the one of three blocks before.
class NoteSource : public Nodlet {
public:
    NoteSource()
    {
        declare("com.tarvik.test.NoteSource", getInstanceName());
        setChannels(SignalMIDI, 0, 1);
    }
    void process() override
    {
        const uint64_t b = getCurrentStamp() / dsp().bufferSize;
        MIDIEvent e;
        e.status = 0x80;
        e.data1 = static_cast<uint8_t>(40 + (b + 21) % 24);
        e.offset = 1;
        midiPorts().out(0).push_back(e);
        e.status = 0x90;
        e.data1 = static_cast<uint8_t>(40 + b % 24);
        e.data2 = 100;
        e.offset = static_cast<int32_t>(b % 32) + 2;
        midiPorts().out(0).push_back(e);
    }
};

void connect(Nodlet& producer, int out, Nodlet& listener, int in)
{
    listener.addInputConnection(&producer, Link{producer.uidRef(), out, listener.uidRef(), in});
    listener.channelConnectionOperation(Nodlet::Inputs, in, Nodlet::Connect);
    producer.channelConnectionOperation(Nodlet::Outputs, out, Nodlet::Connect);
}

using Workers = VoiceFixture;

// Two adapters on two DSP workers play while the GUI thread changes their
// voice counts: no voice is freed while its block runs (the sanitizer
// tree checks the accesses), every change lands, and the blocks go on.
TEST_F(Workers, VoiceCountChangesWhileVoicesRunOnWorkers)
{
    DSPWorkerThreadPool* pool = DSPWorkerThreadPool::instance();
    pool->createWorkers(2);
    // One source per adapter: a producer shared by two workers is read by
    // one while the other may already evaluate the next block.
    NoteSource sources[2];
    for (NoteSource& source : sources)
        source.init(&context, &dsp);
    SumNodlet sum(2);
    sum.init(&context, &dsp);
    std::unique_ptr<PolyphonicNodlet> adapters[2] = {makeAdapter(4), makeAdapter(2)};
    for (int i = 0; i < 2; ++i) {
        connect(sources[i], 0, *adapters[i], 1);
        connect(*adapters[i], 0, sum, i);
        ASSERT_GE(pool->assignWorker(adapters[i].get(), i), 0);
    }

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> blocks{0};
    std::atomic<bool> finite{true};
    std::thread driver([&] {
        uint64_t stamp = 0;
        while (!stop.load(std::memory_order_acquire)) {
            pool->wakeWorkers(stamp);
            sum.evaluateForStamp(stamp);
            for (uint32_t k = 0; k < dsp.bufferSize; ++k)
                if (!std::isfinite(static_cast<double>(sum.output()[k])))
                    finite.store(false);
            stamp += dsp.bufferSize;
            blocks.fetch_add(1, std::memory_order_release);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    const uint64_t counts[] = {6, 1, 3, 8, 2, 5, 1, 4};
    for (int round = 0; round < 3; ++round)
        for (uint64_t count : counts)
            for (auto& adapter : adapters) {
                EXPECT_TRUE(adapter->setVoiceCount(count));
                const uint64_t seen = blocks.load(std::memory_order_acquire);
                for (int wait = 0; wait < 2000 && blocks.load(std::memory_order_acquire) < seen + 2; ++wait)
                    PmilliSleep(1);
            }
    stop.store(true, std::memory_order_release);
    driver.join();

    for (auto& adapter : adapters) {
        EXPECT_EQ(adapter->getVoiceCount(), 5u);
        pool->removeFromWorker(adapter->getWorkerIndex(), adapter.get());
    }
    EXPECT_TRUE(finite.load());
    EXPECT_GT(blocks.load(), 48u);
    DSPWorkerThreadPool::destroy();
    for (int wait = 0; wait < 5000 && ProcessingThread::liveCount() != 0; ++wait)
        PmilliSleep(1);
}

} // namespace
} // namespace tarvik::test
