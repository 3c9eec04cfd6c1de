/*
 * Logs each incoming MIDI message as one line of text while not frozen, and in the passthrough
 * form copies it to the output. A block takes a pending clear first, then walks the events, then
 * finishes through the base class.
 */
#include "modules/monitors/MIDIMonitor.h"

#include "modules/monitors/MIDIMessageText.h"

#include <cstdio>

namespace tarvik {

MIDIMonitor::MIDIMonitor(int32_t standalone)
    : LogMonitor(standalone == 1, Layout{kHeader, kLines, false, kTextSize - 2})
{
    declare(typeIdFor(kTypeIds, standalone == 1 ? 1 : 0), "MIDI Monitor");
    pins(SignalMIDI, 1, standalone == 1 ? 0 : 1);
    boolParam(Freeze, "Freeze").control(Control::Checkbox).saveable(false);
    textParam(Activity, "MIDI Activity").text(kHeader).control(Control::TextArea).visible(false).remote(true)
        .saveable(false);
    boolParam(ClearBuffer, "Clear Buffer").control(Control::Button).saveable(false);
}

void MIDIMonitor::runBlock(uint64_t stamp)
{
    takeClear();
    const bool through = !isStandalone();
    for (const MIDIEvent& e : midiInput(Events)) {
        if (!frozen()) {
            MIDIMessageText::brief(eventText_, sizeof eventText_ - 1, e.status, e.data1, e.data2);
            char line[128];
            // The fields fill 25 characters, the width of the header up to "Event". The channel is
            // hexadecimal too: status 9F shows 10, which is channel 16.
            std::snprintf(line, sizeof line, "%08llX %03X %02X %02X %02X %02X %s",
                          static_cast<unsigned long long>(stamp), static_cast<unsigned>(e.offset), e.status, e.data1,
                          e.data2, (e.status & 0x0F) + 1, eventText_);
            line[kLineSize - 2] = 0;  // 62 characters at most
            addLine(line);
        }
        // The standalone form declared no output pin, so it must not write here.
        if (through)
            midiOutput(Events).push_back(e);
    }
    finishBlock();
}

} // namespace tarvik
