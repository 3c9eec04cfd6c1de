/*
 * Compares each incoming MIDI message with the last one, and publishes a new text when something
 * differed during the block. The processing side fills and publishes a buffer of name_; the GUI
 * side fetches it through takeName.
 */
#include "modules/monitors/MIDIValueDisplay.h"

#include "modules/monitors/MIDIMessageText.h"

#include <cstdio>
#include <cstring>

namespace tarvik {

MIDIValueDisplay::MIDIValueDisplay(int32_t terminal) : ValueDisplay(terminal == 1, true)
{
    declare(typeIdFor(kTypeIds, terminal == 1 ? 1 : 0), "MIDI Value Display").window(GUIGeneric);
    pins(SignalMIDI, 1, terminal == 1 ? 0 : 1);
    boolParam(UserFriendly, "User-friendly display").control(Control::Checkbox).visible(false).remote(true);
    if (Parameter* mode = getParameter(ParamMode))
        mode->setVisible(false);
    if (Parameter* open = getParameter(ParamOpenUI))
        open->setVisible(false);
}

void MIDIValueDisplay::runBlock()
{
    bool changed = false;
    const bool through = !isTerminal();
    for (const MIDIEvent& e : midiInput(Events)) {
        if (e.status != lastStatus_ || e.data1 != lastData1_ || e.data2 != lastData2_) {
            lastStatus_ = e.status;
            lastData1_ = e.data1;
            lastData2_ = e.data2;
            changed = true;
        }
        if (through)
            midiOutput(Events).push_back(e);
    }
    if (!changed)
        return;
    // Ask for the buffer anew each time, since publish swaps it for another one.
    char* out = name_.buffer();
    if (param(UserFriendly).flag()) {
        // A status without words keeps the text shown before.
        MIDIMessageText::spelled(valueText_, sizeof valueText_, lastStatus_, lastData1_, lastData2_);
        // The swapped-in buffer may hold an older text, so the words are kept in valueText_ and
        // copied whole.
        std::memcpy(out, valueText_, sizeof valueText_);
    } else {
        std::snprintf(out, 16, "%x - %x - %x", lastStatus_, lastData1_, lastData2_);
    }
    name_.publish();
}

bool MIDIValueDisplay::takeName(std::string& name)
{
    const char* text = name_.take();
    if (!text)
        return false;
    // The text is copied because the pointer is valid only until the next take.
    name = text;
    return true;
}

} // namespace tarvik
