#pragma once
#include "model/context/Clock.h"
#include "model/context/GuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "modules/audio/routing/TerminalSink.h"

#include <cstdint>
#include <string>

namespace tarvik {

// The base of the value displays: modules that show what flows through them
// as their own name, so that the canvas prints it in the module's box. The
// through form runs in process when the graph pulls its output; the terminal
// form has no output, ticks itself after every block and pulls its input
// there (muted, bypassed or unconnected it stands still). The processing
// side leaves what to show for the GUI idle tick, which renames the module
// (never from the processing thread). The rename stores the name without the
// name-change announcement.
//
// Threads: process and clockTick on the processing thread; OnIdle, rename
// and the rest on the GUI thread.
class ValueDisplay : public DeclaredNodlet, public ClockListener, public GuiIdleListener {
public:
    ~ValueDisplay() override;

    void dspInfoChanged() override;
    void process() override;
    void rename(const std::string& name) override;
    void preDSPInfoChanged() override;
    void initialize() override;
    void getOSCMethods(std::vector<std::string>& methods) override { (void)methods; }
    void clockTick(uint64_t stamp, int preClock) override;
    // Its tick leaves it while a step of an edit holds it fenced (clockTick).
    bool ticksBesideEdits() const override { return true; }
    void OnIdle(double elapsedMs) override;

    bool isTerminal() const { return terminal_; }

protected:
    // retitle: the rename also sets the module window's title.
    ValueDisplay(bool terminal, bool retitle);
    // One block of the input (copied to the output by the caller when there
    // is one). Processing thread.
    virtual void runBlock() = 0;
    // The name to show when a new one waits. GUI thread.
    virtual bool takeName(std::string& name) = 0;

private:
    bool terminal_;
    bool retitle_;
    TerminalSink sink_;
    bool registeredIdle_ = false;
};

} // namespace tarvik
