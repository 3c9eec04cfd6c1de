#pragma once
// An audio file recorder driven as the engine drives it, for tests that
// record and for tests that play back what was recorded.
#include "modules/midi/buffers/LoopBufferTestSupport.h"
#include "modules/recorders/AudioFileOutput.h"
#include "support/ModuleBench.h"

#include <cstdint>
#include <string>

namespace tarvik::test {

// A recorder of n channels on a bench that renders offline by default
// (writes are synchronous); the test feeds its inputs through the bench.
struct RecorderRig {
    explicit RecorderRig(int32_t n, bool offline = true, int32_t block = 64) : bench(44100, block)
    {
        bench.context().offline = offline;
        recorder = &bench.load(new AudioFileOutput(n));
    }
    // Names the file as the window does and lets the GUI thread take it.
    void name(const std::string& file)
    {
        setText(*recorder, AudioFileOutput::File, file);
        bench.runModuleCommands();
    }
    // Blocks as the engine runs them: the graph, then the post-clock tick.
    void run(size_t blocks)
    {
        for (size_t b = 0; b < blocks; ++b) {
            bench.runBlocks(1);
            recorder->clockTick(bench.stamp(), 0);
        }
    }
    // One take of so many blocks, closed as the module closes it.
    void take(size_t blocks)
    {
        bench.setParameter(AudioFileOutput::Recording, 1);
        run(blocks);
        bench.setParameter(AudioFileOutput::Recording, 0);
    }
    ModuleBench bench;
    AudioFileOutput* recorder;
};

} // namespace tarvik::test
