/*
 * Follows one controller, or note numbers, on one channel and smooths the result into a signal.
 * For each matching event, process first renders up to its offset with the old target, then sets
 * the new one, and finally renders the rest of the block. Learning changes both the parameters and
 * the local copies that process works with. Parameter and DSP callbacks reach the processing state
 * only through the atomic coefficient and the reset flag.
 */
#include "modules/midi/converters/MIDIToValue.h"

#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tarvik {

namespace midi_to_value {

constexpr const char* kLearned = "MIDITOVALUE_learned";

std::vector<std::string> numbers(int first, int count)
{
    std::vector<std::string> texts;
    for (int k = 0; k < count; ++k)
        texts.push_back(std::to_string(first + k));
    return texts;
}

} // namespace midi_to_value

MIDIToValue::MIDIToValue()
{
    declare(kTypeId, "MIDI To Value");
    pins(SignalMIDI, 1, 0);
    pins(SignalSample, {}, {"Value Output [0, 1]"});
    param(Controller, "CC #").choices(midi_to_value::numbers(0, 128));
    boolParam(UseNotes, "Use Notes")
        .onChange([this](Parameter* p) {
            // Leaving note mode drops the last note's value, so the output glides to 0 until a
            // controller value arrives; switching to notes keeps the target.
            if (p && !param(UseNotes).flag())
                targetReset_.store(true, std::memory_order_release);
        });
    // The texts count from 1, while the number that learnFrom stores and process compares is the
    // status nibble, 0 to 15.
    param(Channel, "Channel #").choices(midi_to_value::numbers(1, 16));
    param(Smoothing, "Smoothing").range(1, 60000).step(0.01).value(500).unit("ms").decimals(3)
        .onChange([this] { updateCoefficient(); });
    boolParam(Learn, "Learn");
}

void MIDIToValue::dspInfoChanged()
{
    updateCoefficient();
}

void MIDIToValue::updateCoefficient()
{
    const DSPInfo* dsp = getDSPInfo();
    // Without DSP info the coefficient stays as it is; at its initial 0 the output jumps straight
    // to the target.
    if (!dsp)
        return;
    // The smoothing time goes through single precision, as it is shown.
    const double ms = double(float(param(Smoothing).value()));
    // The constant is the natural logarithm of 0.01, so 1 % of the distance is left after the
    // smoothing time. With 500 ms at 48 samples per ms the coefficient is about 0.999808, and its
    // 24000th power is 0.01.
    coefficient_.store(std::exp(-4.605170185988091 / (ms * dsp->samplesPerMs)), std::memory_order_relaxed);
}

void MIDIToValue::learnFrom(uint8_t status, uint8_t data1)
{
    // Written here, lock-free; the listeners hear of it on the GUI thread.
    const bool notes = (status & 0xF0) == 0x90;
    ParameterSource::setParameterBool(getParameter(UseNotes), notes);
    // In note mode the controller parameter keeps its earlier number.
    if (!notes)
        ParameterSource::setParameterInt(getParameter(Controller), data1 & 0x7F);
    ParameterSource::setParameterInt(getParameter(Channel), status & 0x0F);
    ParameterSource::setParameterBool(getParameter(Learn), false);
    InstanceEvent event(InstanceEvent::ModuleCommand, uidRef());
    event.setText(midi_to_value::kLearned);
    postEvent(InstanceEvent::ModuleCommand, &event);
}

bool MIDIToValue::executeCommand(const std::string& command, const std::string& argument)
{
    return moduleCommand(command, argument, midi_to_value::kLearned, [&] {
        // The module already follows the learned values: only the others are
        // told (telling the module would glide a learned controller to 0).
        for (int id : {Controller, UseNotes, Channel, Learn}) {
            if (Parameter* p = getParameter(id)) {
                refreshWindow(id);
                fireParameterUpdate(p, false);
            }
        }
    });
}

void MIDIToValue::process()
{
    if (targetReset_.load(std::memory_order_relaxed) && targetReset_.exchange(false))
        target_ = 0.0;
    // These are local copies because learning can change them in the middle of the block.
    int controller = param(Controller).integer();
    int channel = param(Channel).integer();
    bool notes = param(UseNotes).flag();
    bool learn = param(Learn).flag();
    const double c = coefficient_.load(std::memory_order_relaxed);
    const int32_t n = int32_t(blockSize());
    Sample* y = out(0);
    int32_t at = 0;
    auto glideTo = [&](int32_t end) {
        for (; at < end; ++at) {
            // Each sample covers the share 1 - c of the distance: from 0 to target 1 with c = 0.9
            // it gives 0.1, then 0.19.
            y_ = target_ * (1.0 - c) + c * y_;
            y[at] = Sample(y_);
        }
    };
    for (const MIDIEvent& e : midiInput(0)) {
        const int kind = e.status & 0xF0;
        // Note-offs are passed over as well, so a note's value stays after its release.
        if (kind != 0x90 && kind != 0xB0)
            continue;
        if (learn) {
            learnFrom(e.status, e.data1);
            // The copies are set by hand so that this same message passes the tests below and
            // later ones in the block meet the learned choice.
            notes = kind == 0x90;
            if (!notes)
                controller = e.data1 & 0x7F;
            channel = e.status & 0x0F;
            learn = false;
        }
        if ((e.status & 0x0F) != channel)
            continue;
        // -1 marks no match. A note-on of velocity 0 is a note end and keeps the value too.
        int value = -1;
        if (notes && kind == 0x90 && (e.data2 & 0x7F) != 0)
            value = e.data1 & 0x7F;
        else if (!notes && kind == 0xB0 && (e.data1 & 0x7F) == controller)
            value = e.data2 & 0x7F;
        if (value < 0)
            continue;
        // Rendering comes before the new target, so samples ahead of the event still move towards
        // the old one.
        glideTo(std::min(std::max(e.offset, int32_t(0)), n));
        // The factor is 1/127 in single precision: 64 gives about 0.504.
        target_ = double(float(value) * 0.007874016f);
    }
    glideTo(n);
    // Snapping tiny values to 0 keeps a long decay from running on into denormal numbers, which
    // can be slow to compute.
    if (std::fabs(y_) < 1e-10)
        y_ = 0.0;
}

} // namespace tarvik
