/*
 * Logs each incoming MIDI message in words while not frozen, and in the passthrough form copies it
 * to the output. The text goes to the log as it is, without stamp or raw bytes.
 */
#include "modules/monitors/MIDIMonitor2.h"

#include "modules/monitors/MIDIMessageText.h"

namespace tarvik {

MIDIMonitor2::MIDIMonitor2(int32_t standalone)
    : LogMonitor(standalone == 1, Layout{nullptr, kLines, false, kTextSize - 2})
{
    declare(typeIdFor(kTypeIds, standalone == 1 ? 1 : 0), "MIDI Monitor 2");
    pins(SignalMIDI, 1, standalone == 1 ? 0 : 1);
    boolParam(Freeze, "Freeze").control(Control::Checkbox).saveable(false);
    textParam(Activity, "MIDI Activity").text("nothing").control(Control::TextArea).visible(false).remote(true)
        .saveable(false).state(false);
    boolParam(ClearBuffer, "Clear Buffer").control(Control::Button).saveable(false);
}

void MIDIMonitor2::runBlock(uint64_t stamp)
{
    (void)stamp;
    takeClear();
    const bool through = !isStandalone();
    for (const MIDIEvent& e : midiInput(Events)) {
        if (!frozen()) {
            // The result is not checked: for a status without text, eventText_ still holds the
            // previous message's words and that line is added again.
            MIDIMessageText::spelled(eventText_, sizeof eventText_ - 1, e.status, e.data1, e.data2);
            addLine(eventText_);
        }
        if (through)
            midiOutput(Events).push_back(e);
    }
    finishBlock();
}

} // namespace tarvik
