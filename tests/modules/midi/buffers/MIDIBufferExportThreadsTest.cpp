#include "modules/midi/buffers/MIDIBuffer.h"

#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tarvik {
namespace midi_buffer_threads_test {

// Saving while a processing thread records: the export copies the store
// under the lock that processing only tries, so each file holds a
// consistent recording, processing neither waits nor allocates, and a block
// that meets the lock busy only loses its own input.
TEST(MIDIBufferThreads, ExportDuringRecording)
{
    test::ScratchFolder folder;
    test::FreshPool pool;
    test::LogCapture quiet;
    test::ModuleBench bench(48000, 64);
    MIDIBuffer& buffer = bench.load(new MIDIBuffer);
    bench.setParameter(MIDIBuffer::BufferMode, MIDIBuffer::Capture);
    bench.setParameter(MIDIBuffer::BufferLength, 10000);
    bench.setParameter(MIDIBuffer::NewFilePerRecord, 1);
    test::setText(buffer, MIDIBuffer::File, folder / "take.mid");

    constexpr int kBlocks = 4000;
    std::atomic<bool> done{false};
    std::thread processing([&] {
        for (int i = 0; i < kBlocks; ++i) {
            bench.addMIDI(0, bench.position() + 5, static_cast<uint8_t>(0x90 | (i % 16)), 60 + i % 12, 100);
            bench.runBlocks(1);
        }
        done = true;
    });
    int saves = 0;
    while (!done || saves < 3) {
        bench.setParameter(MIDIBuffer::Save, 1);
        bench.runIdle();
        ++saves;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    processing.join();

    EXPECT_EQ(buffer.nextTake(), saves);
    for (int take = 0; take < saves; ++take) {
        char name[32];
        std::snprintf(name, sizeof name, "take_%04d.mid", take);
        const std::vector<unsigned char> bytes = test::fileBytes(folder / name);
        ASSERT_GE(bytes.size(), 14u) << name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd") << name;
    }
    const size_t recorded = buffer.storedEvents();
    EXPECT_GT(recorded, 0u);
    EXPECT_LE(recorded, static_cast<size_t>(kBlocks));
    EXPECT_EQ(bench.processingAllocations(), 0u);
    EXPECT_EQ(test::errorMessages(bench), 0u);
}

} // namespace midi_buffer_threads_test
} // namespace tarvik
