#pragma once
#include "model/context/Clock.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/audio/routing/TerminalSink.h"

#include <cstdint>

#ifdef NODLET_DISCRETE

namespace tarvik {

// A junction of one discrete-event port, in the 64-bit build only: the
// pass-through form hands on every event of its input (all cables merged in
// offset order) unchanged within the block; the terminal form has the input
// only and pulls it at the end of every block while its processing mode is
// 0. No step-by-step path.
//
// Threads: process on the processing thread; clockTick on the thread that
// ends the block; the rest on the GUI thread.
class DiscreteDummy : public DeclaredNodlet, public ClockListener {
public:
    // By whether it is the terminal form.
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.DiscreteDummy"},
                                                   {true, "com.tarvik.DiscreteDummyTerminal"}};
    enum Pin { Events };  // the discrete input and output
    explicit DiscreteDummy(bool terminal = false);
    ~DiscreteDummy() override;

    void dspInfoChanged() override;
    void process() override;
    void preDSPInfoChanged() override;
    void initialize() override;
    void clockTick(uint64_t stamp, int preClock) override;

private:
    bool terminal_;
    TerminalSink sink_;
};

} // namespace tarvik

#endif
