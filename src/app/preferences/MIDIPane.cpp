/*
 * Reads five MIDI settings into rows when the page is made and writes the changed ones on apply.
 * Four rows are check boxes that go through writeCheck; the port count is a number list. Only the
 * jitter row also notifies the running program, through a callback in the services.
 */
#include "app/preferences/MIDIPane.h"

#include "app/preferences/PrefField.h"
#include "platform/preferences/Settings.h"

#include <wx/intl.h>

namespace tarvik {

MIDIPane::MIDIPane(wxWindow* notebook, const PrefServices& services)
    : PrefPane(notebook, "MIDI"), services_(services)
{
    // A stored count outside this list, such as 3, selects the first entry, "0". The row then
    // counts as unchanged, so the stored 3 survives an Apply that leaves it alone.
    virtualPortsField = addNumberChoice(_("Virtual MIDI Ports: ").utf8_string(), "MIDI.virtualPorts", 4,
                                        {"0", "1", "2", "4", "8", "16", "32", "48", "64"},
                                        "Number of virtual MIDI ports created by Nodlet");
    jitterField = addCheckBox(_("Reduce MIDI Jitter").utf8_string(), "MIDI.reduceJitter", 0,
                              "On: incoming MIDI will have better timing with minimal latency added\n Off: incoming "
                              "MIDI will be processed with no additional latency");
    displayNameField = addCheckBox(_("Use Display Names").utf8_string(), "MIDI.useDisplayName", 0,
                                   "On: MIDI devices will show up as their supplied names in Audio MIDI Setup\n Off: "
                                   "MIDI devices will show up as manufacturer, model");
    neverSubstituteField = addCheckBox(_("Never Substitute Devices").utf8_string(), "MIDI.neverSubstituteDevice", 0,
                                       "On: MIDI devices will show up as red if they are not available when loading "
                                       "a layout\n Off: MIDI devices will be replaced by other devices if they are "
                                       "not available");
    roundFilesField = addCheckBox(_("Round imported MIDI files to next bar").utf8_string(),
                                  "MIDI.roundMIDIFilesToNextBar", 0,
                                  "On: MIDI files in the Mediapool will have their length rounded to the next bar\n "
                                  "Off: MIDI files length will be the last event in the file");
}

bool MIDIPane::apply()
{
    bool changed = false;
    if (virtualPortsField->hasChanged()) {
        writeConfigIntValue("MIDI.virtualPorts", virtualPortsField->getIntValue());
        changed = true;
    }
    // The notification hangs on the write, so an untouched row sends nothing. The text sent, "1"
    // or "0", matches the integer just stored.
    if (writeCheck(jitterField, "MIDI.reduceJitter")) {
        changed = true;
        if (services_.postConfigChanged)
            services_.postConfigChanged("MIDI.reduceJitter", jitterField->isChecked() ? "1" : "0");
    }
    // writeCheck stands before || here and below; with the operands swapped, an earlier change
    // would short-circuit the call and this row would not be saved.
    changed = writeCheck(displayNameField, "MIDI.useDisplayName") || changed;
    changed = writeCheck(neverSubstituteField, "MIDI.neverSubstituteDevice") || changed;
    return writeCheck(roundFilesField, "MIDI.roundMIDIFilesToNextBar") || changed;
}

} // namespace tarvik
