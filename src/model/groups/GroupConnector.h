#pragma once
#include "model/module/Nodlet.h"

#include <cstdint>
#include <vector>

namespace tarvik {

class NodletGroup;

// A group's pin module inside the group. The input pin module has only
// outputs (the group's inputs as seen from inside), the output pin module
// only inputs (what the group hands out). It owns no signal: for each block
// or step it borrows the group's input buffers and copies them to its
// outputs. Made, counted and deleted only by NodletGroup::setChannels; never
// a child of the group and without a window.
//
// Threads: lend, process, processSample and pullStep run on the thread that
// evaluates the group (audio, DSP worker or offline); the rest on the GUI
// thread while the group does not run.
class GroupConnector : public Nodlet {
public:
    // The group's buffers a pin module hands out; null members hand out
    // nothing of that type. The vectors belong to the group and keep their
    // addresses over connector rebuilds.
    struct Borrowed {
        LaneArray<Sample*>* samples = nullptr;
        std::vector<Sample>* steps = nullptr;
        LaneArray<std::vector<MIDIEvent>>* midi = nullptr;
#ifdef NODLET_DISCRETE
        LaneArray<std::vector<DiscreteEvent>>* discrete = nullptr;
#endif
        LaneArray<std::vector<float*>>* magnitude = nullptr;
        LaneArray<std::vector<float*>>* frequency = nullptr;
    };

    GroupConnector(bool input, NodletGroup* owner);

    // Stores context and settings only; the group sets the counts and
    // builds the connectors.
    bool init(NodletContext* context, DSPInfo* dsp) override;

    // Hands out the borrowed block. Pulled before its group ran in this
    // block, it gathers the group's inputs and runs the group first.
    void process() override;
    // Hands out one step: all borrowed events and step values in step mode,
    // else the events and sample at the step counter of the borrowed block.
    void processSample() override;
    void beginSampleRun() override { resetStep(); }
    void endSampleRun() override { resetStep(); }
    void resetStep() { stepCounter = 0; }

    // The group points the pin module at its buffers for this block
    // (stepMode false) or step (true) and marks them set.
    void lend(const Borrowed& borrowed, bool stepMode);

    // Output pin module, step by step: runs the group's members for the step
    // in their compiled order (runMemberSteps; without one they are pulled),
    // then reads one step from every producer into the per-step input values
    // and input event vectors (summing several cables on one sample input).
    // Does nothing when disabled, done for the stamp or busy.
    void pullStep(uint64_t stamp);
    // Readies the inputs for the next block or step: the per-block marks of
    // inputs with several cables (block) or their step values (step) are
    // cleared and the event inputs emptied.
    void resetInputsAfterBlock();
    void resetInputsAfterStep();

    // Pins of the group's that this build has no buffers for (discrete in
    // the 32-bit build): outputs of the input pin module, inputs of the
    // output pin module, laid out with the connectors (appendCarriedPins).
    void carryPins(uint32_t count) { carried = count; }
    void nameConnectors() override;

    bool isInputPin() const { return inputFlag; }
    bool buffersAreSet() const { return buffersSet; }
    bool isStepMode() const { return stepMode; }
    uint32_t getStepCounter() const { return stepCounter; }
    NodletGroup* getOwningGroup() const { return owningGroup; }

private:
    void copyBlockToOutputs();

    bool inputFlag;
    uint32_t carried = 0;
    Borrowed borrowed;
    bool buffersSet = false;
    NodletGroup* owningGroup;
    uint32_t stepCounter = 0;
    bool stepMode = false;
};

} // namespace tarvik
