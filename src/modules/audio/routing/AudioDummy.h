#pragma once
#include "model/context/Clock.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/audio/routing/TerminalSink.h"

#include <cstdint>

namespace tarvik {

// A junction of sample channels. The pass-through form copies every input
// (the sum of its cables) to the output of the same index within the block;
// the terminal form has inputs only and pulls them at the end of every block
// (post-clock), so whatever is cabled into it runs once per block though
// nothing downstream pulls it. Muted or bypassed, a terminal pulls nothing.
// Runs block by block and step by step; no window, presets or randomize.
//
// Threads: process and processSample on the processing thread; clockTick on
// the thread that ends the block; the rest on the GUI thread.
class AudioDummy : public DeclaredNodlet, public ClockListener {
public:
    // By channels (two or fewer: 2) and whether it is the terminal form.
    static constexpr TypeIdFor<std::pair<uint32_t, bool>> kTypeIds[] = {{{8u, false}, "com.tarvik.Dummy_8"},
                                                                        {{16u, false}, "com.tarvik.Dummy_16"},
                                                                        {{32u, false}, "com.tarvik.Dummy_32"},
                                                                        {{64u, false}, "com.tarvik.Dummy_64"},
                                                                        {{128u, false}, "com.tarvik.Dummy_128"},
                                                                        {{2u, false}, "com.tarvik.Dummy"},
                                                                        {{8u, true}, "com.tarvik.DummyTerminal_8"},
                                                                        {{16u, true}, "com.tarvik.DummyTerminal_16"},
                                                                        {{32u, true}, "com.tarvik.DummyTerminal_32"},
                                                                        {{64u, true}, "com.tarvik.DummyTerminal_64"},
                                                                        {{128u, true}, "com.tarvik.DummyTerminal_128"},
                                                                        {{2u, true}, "com.tarvik.DummyTerminal"}};
    AudioDummy(uint32_t channels = 2, bool terminal = false);
    // Catalogue form with a signed count (pass-through).
    explicit AudioDummy(int32_t channels) : AudioDummy(static_cast<uint32_t>(channels < 0 ? 0 : channels), false) {}
    ~AudioDummy() override;

    void dspInfoChanged() override;
    void process() override;
    void processSample() override;
    void preDSPInfoChanged() override;
    void initialize() override;
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced (clockTick).
    bool ticksBesideEdits() const override { return true; }

    bool isTerminal() const { return terminal_; }

private:
    uint32_t channels_;
    bool terminal_;
    TerminalSink sink_;
};

} // namespace tarvik
