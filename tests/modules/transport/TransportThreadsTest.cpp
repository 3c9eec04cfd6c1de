// The transport modules with their controls and displays on other threads
// than the block thread, as in a running patch. Run under the thread
// sanitizer too.
#include "modules/transport/NodletClock.h"
#include "modules/transport/SyncTransport.h"

#include "model/context/OSCArgument.h"
#include "model/parameters/Parameter.h"
#include "model/sync/MusicalPosition.h"
#include "model/sync/SyncSource.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using tarvik::MusicalPosition;
using tarvik::NodletClock;
using tarvik::OSCArgument;
using tarvik::SyncInfo;
using tarvik::SyncTransport;
using tarvik::test::ModuleBench;

namespace {

OSCArgument textArgument(const char* s)
{
    OSCArgument a;
    a.type = OSCArgument::String;
    a.stringValue = s;
    return a;
}

OSCArgument numberArgument(float f)
{
    OSCArgument a;
    a.type = OSCArgument::Float;
    a.floatValue = f;
    return a;
}

} // namespace

// The test thread plays the block thread while a second thread works the controls. The record
// counts as whole when its fields agree with each other, so the checks compare fields of one block
// rather than expect certain values.
TEST(TransportThreads, ControlsWhileBlocksRunNeverTearTheRecord)
{
    ModuleBench bench{44100, 64};
    SyncTransport& t = bench.load(new SyncTransport());
    const SyncInfo& info = t.getSourceSyncInfo();
    std::atomic<bool> done{false};

    // The GUI and OSC side: moves, points and signatures, playing and not.
    std::thread controls([&] {
        double position = 0;
        for (int i = 0; i < 400; ++i) {
            // Playback runs for 25 rounds and stops for 25, so moves and signature changes meet
            // both the immediate path and the one that waits for a block.
            t.setParameterBool(t.getParameter(SyncTransport::ParamPlay), i % 50 < 25);
            t.parameterChanged(SyncTransport::ParamPlay, t.getParameter(SyncTransport::ParamPlay));
            t.oscMessage("/t/position_set", {i % 2 ? textArgument("3.02.000") : numberArgument(i * 0.5f)});
            t.setIn(nullptr, std::to_string(i % 7).c_str(), position, false);
            t.setOut("9.01.000", nullptr, position, true);
            for (int id : {int(SyncTransport::ParamNumerator), int(SyncTransport::ParamDenominator)}) {
                // The remainder keeps the index within 0 to 5, valid for both lists, so numerators
                // run from 1 to 6 and denominators from 1 to 32.
                t.setParameterDouble(t.getParameter(id), (i * 3 + id) % 6);
                t.parameterChanged(id, t.getParameter(id));
            }
            t.setParameterBool(t.getParameter(SyncTransport::ParamFF), true);
            t.parameterChanged(SyncTransport::ParamFF, t.getParameter(SyncTransport::ParamFF));
            t.locate(0.5);
            // The position is taken as a copy, so its beat and numerator can be compared with each
            // other while blocks go on changing the transport.
            const MusicalPosition current = t.getCurrent();
            EXPECT_TRUE(MusicalPosition::isValidSignature(current.numerator, current.denominator));
            EXPECT_GE(current.beat, 1);
            EXPECT_LE(current.beat, current.numerator);
        }
        done = true;
    });
    int blocks = 0;
    // At least 100 blocks run even if the controls finish early.
    while (!done || blocks < 100) {
        t.connectListeners();
        ++blocks;
        ASSERT_TRUE(MusicalPosition::isValidSignature(info.timeSigNumerator, info.timeSigDenominator));
        // Exact equality is sound here: the denominators are powers of two, so the division loses
        // nothing, as in 4 * 3 / 8 = 1.5. A numerator from one signature with a length from
        // another would fail.
        ASSERT_EQ(info.quarterNotesPerBar, 4.0 * info.timeSigNumerator / info.timeSigDenominator);
        ASSERT_LE(info.barStartPos, info.ppqPos);
    }
    controls.join();
}

TEST(TransportThreads, ClockTextIsReadWholeWhileTheBlockThreadWritesIt)
{
    class Source : public tarvik::SyncSource {
    public:
        std::string getSourceUID() const override { return "UID_source"; }
    };
    ModuleBench bench{44100, 64};
    NodletClock& clock = bench.load(new NodletClock());
    Source source;
    source.addListener(&clock);
    clock.setSyncSource(&source);
    source.connectListeners();
    std::atomic<bool> done{false};

    std::thread blocks([&] {
        SyncInfo& info = source.getSourceSyncInfo();
        for (int i = 0; i < 20000; ++i) {
            // The two positions give bar numbers of different lengths, in 4/4 bar 3 against bar
            // 251 and up, so a mixture of two texts is likely to break the shape checked below.
            info.ppqPos = (i % 2) ? 9.75 : 1000.0 + i;
            clock.clockTick(0, 0);
        }
        done = true;
    });
    // The idle pass shows only texts the block thread made whole.
    while (!done) {
        bench.runIdle();
        const std::string shown = clock.getParameter(NodletClock::ParamMusicalTime)->getStringValue();
        // The text shown before the first update has two digits at the end instead of three and
        // would fail the shape check.
        if (shown == "00.00.00")
            continue;
        // The shape is bar, two-digit beat and three-digit ticks. In 3.02.090 the dots are at 1
        // and 4 and the length is 8, which fits both sums.
        const size_t first = shown.find('.'), second = shown.rfind('.');
        ASSERT_TRUE(first != std::string::npos && second == first + 3 && shown.size() == second + 4) << shown;
    }
    blocks.join();
    bench.runIdle();
}
