#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/midi/core/MIDIModuleCore.h"
#include "modules/midi/utilities/SoundingState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// Sends a MIDI stream to exactly one of its outputs, the active output,
// chosen by "Active Output", by a per-output mode parameter set to 0
// ("Processing Mode Output k"), or by a program change. At a switch it can
// end the notes it let through on the old output ("Close Notes on Output
// Change") and release the sustain pedals it saw down. Every switch is
// published back into the parameters: "Active Output" and the mode
// parameters (0 for the active output, 1 for the others), so that links to
// other modules' "Mode" follow it.
//
// MIDISwitcher: 16 outputs, one input; a program change on it selects output
// program & 0x0F. MIDISwitcher2: 16 to 128 outputs, a second input whose
// program changes (marked with data3 = 2) select output program % N, and
// optionally routes every note-off to its note-on's output instead of
// closing notes ("Keep Track of Notes by Output, No Automatic Closing").
//
// Threads: parameterChanged on the thread that sets a parameter: it stores
// requests in atomics that process takes at its next block and publishes a
// selection made there at once; process on the processing thread, which owns
// the active output, the held notes, the sustain pedals and the note routes
// and never announces parameters itself: a switch it makes is written into
// the parameters by the GUI thread (module command "MIDISWITCHER_publish").
class MIDISwitcherBase : public DeclaredNodlet {
public:
    static constexpr const char* kPublish = "MIDISWITCHER_publish";
    enum Param { ActiveOutput = 0 };  // then the mode of output k at id k + 1

    void parameterChanged(int id, Parameter* p) override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void process() override;

    int32_t getOutputCount() const { return outputs_; }
    // The output selected last (by a parameter or a program change).
    int32_t getActiveOutput() const { return selected_.load(std::memory_order_relaxed); }
    int32_t closeNotesId() const { return outputs_ + 1; }
    int32_t keepTrackId() const { return twoPorts_ ? outputs_ + 2 : -1; }
    int32_t closeSustainId() const { return twoPorts_ ? outputs_ + 3 : outputs_ + 2; }

protected:
    MIDISwitcherBase(int32_t outputs, bool twoPorts, const char* typeId, const char* name);

private:
    struct Route {
        uint8_t note;
        float cents;
        int32_t output;
    };
    static bool routeBefore(const Route& a, uint8_t note, float cents);

    // Any thread but processing: selects an output for the next block.
    void select(int32_t output);
    // GUI thread (or the thread of a parameter change): writes the selected
    // output into the parameters and tells their listeners, not this module.
    void publish();
    void queuePublish();
    void setFlag(int32_t id, bool on);

    // Processing thread.
    void takeRequests();
    void closeOn(int32_t output, int32_t offset, const MIDIEvent* cause);
    void switchByProgram(const MIDIEvent& e, int32_t output);
    void route(const MIDIEvent& e);
    int32_t routeNote(const MIDIEvent& e);
    void forgetRoutes();

    int32_t outputs_;
    bool twoPorts_;

    std::atomic<int32_t> selected_{0};
    std::atomic<bool> switchPending_{false};
    std::atomic<bool> clearSustain_{false};
    std::atomic<bool> clearRoutes_{false};

    // Owned by the processing thread.
    int32_t active_ = 0;
    int32_t previous_ = 0;
    uint64_t lastStamp_ = 0;
    SoundingState sounding_;
    std::vector<MIDIEvent> merged_;
    std::array<std::vector<Route>, 16> routes_;
};

// "MIDI Switcher": 16 outputs, program changes on the input switch.
class MIDISwitcher : public MIDISwitcherBase {
public:
    static constexpr const char* kTypeId = "com.tarvik.MIDISwitcher";
    MIDISwitcher();
};

// "MIDI Switcher 2 ports": outputs 16, 32, 64 or 128.
class MIDISwitcher2 : public MIDISwitcherBase {
public:
    static constexpr TypeIdFor<uint32_t> kTypeIds[] = {{16, "com.tarvik.MIDISwitcher2"},
                                                       {32, "com.tarvik.MIDISwitcher2_32"},
                                                       {64, "com.tarvik.MIDISwitcher2_64"},
                                                       {128, "com.tarvik.MIDISwitcher2_128"}};
    enum Pin { Music, Control };  // MIDI inputs
    explicit MIDISwitcher2(uint32_t outputs = 16);

private:
    static std::string typeFor(uint32_t outputs);
};

} // namespace tarvik
