#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/midi/timed/TimedEventQueue.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tarvik {

// "MIDI Quantizer": moves messages onto a grid of quarter notes on the
// transport of the sync source (its own running position at 120 bpm without
// one). Note starts go to the next grid line ("Quantize Note Start"); note
// ends keep the note's length or also go to the next line ("Quantize Note
// End"); while either is on, every other message goes to the next line. The
// basic variant reads its grid from a signal.
//
// Notes are matched by channel, note and cents. Messages whose due position
// the transport jumps over are sent at the start of the block that jumps, so
// no note-off is lost. The stores are fixed: when full, new notes are
// dropped, never a note-off. Nothing is cleared at start or stop.
//
// Threads: parameterChanged on the thread that sets a parameter (atomics);
// process on the processing thread, which owns the stores.
class MIDIQuantizer : public DeclaredNodlet {
public:
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.MIDIQuantizer"},
                                                  {true, "com.tarvik.MIDIQuantizer.basic"}};
    enum Pin { GridInput };
    enum Param { QuantizeTo = 0, QuantizeStart = 3, QuantizeEnd = 4 };

    explicit MIDIQuantizer(bool basic = false);

    void initialize() override;
    void dspInfoChanged() override;
    void process() override;

    // The first grid line strictly after x.
    static double next(double x, double grid);
    // The grid of a "Quantize to next" choice, 0 for an index out of range.
    static double gridOfChoice(int index);

    double grid() const { return grid_.load(std::memory_order_relaxed); }
    double position() const { return position_; }
    size_t pendingCount() const { return pending_.size(); }

private:
    struct OpenNote {
        uint8_t channel;
        uint8_t note;
        float cents;
        double played;
        double due;
    };
    double dueOf(const MIDIEvent& e, double t, double grid, bool start, bool end);
    OpenNote* findOpen(const MIDIEvent& e);

    bool basic_;
    std::atomic<double> grid_{0.0};
    double position_ = 0.0;
    TimedEventQueue<double> pending_;
    std::vector<OpenNote> open_;
};

} // namespace tarvik
