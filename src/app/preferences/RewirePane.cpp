/*
 * Builds the ReWire rows and writes back the ones the user changed. The slave switch, copied at
 * construction, governs both steps: in slave mode the constructor adds a notice and leaves the
 * field pointers null, and apply returns before it would use them. Otherwise apply goes through
 * the rows in turn and reports whether at least one was written.
 */
#include "app/preferences/RewirePane.h"

#include "app/preferences/PrefField.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/controls/text/StaticText.h"

#include <wx/intl.h>
#include <wx/sizer.h>

namespace tarvik {

RewirePane::RewirePane(wxWindow* notebook, const PrefServices& services)
    : PrefPane(notebook, "ReWire"), slaveMode_(services.slaveMode)
{
    if (slaveMode_) {
        grid_->Add(new StaticText(this, wxID_ANY, "The number of ReWire MIDI inputs and audio outputs"), 0,
                   wxALIGN_CENTER_VERTICAL);
        grid_->AddSpacer(0);
        grid_->Add(new StaticText(this, wxID_ANY, "can only be changed in standalone"), 0, wxALIGN_CENTER_VERTICAL);
        return;
    }
    mixerField = addCheckBox(_("Enable ReWire Mixer").utf8_string(), "ReWireMixer.enabled", 1);
    stereoField = addCheckBox(_("ReWire stereo channels").utf8_string(), "ReWireDevice.ReWireStereoChannels", 0);
    midiPortsField = addNumberChoice(_("ReWire MIDI Ports: ").utf8_string(), "ReWireDevice.ReWireMIDIPorts", 1,
                                     {"0", "1", "2", "3", "4", "5", "6", "7", "8"});
    channelsField = addNumberChoice(_("ReWire Channels: ").utf8_string(), "ReWireDevice.ReWireChannels", 16,
                                    {"16", "24", "32", "48", "64", "96"});
    adapterField = addCheckBox(_("ReWire device always use adapter").utf8_string(), "ReWireDevice.AlwaysUseAdapter",
                               0, "On: better behavior if the ReWire host often changes buffer size at the cost of "
                                  "added latency");
}

bool RewirePane::apply()
{
    if (slaveMode_)
        return false;
    bool changed = writeCheck(mixerField, "ReWireMixer.enabled");
    // The write stands left of || on purpose: with changed first, short-circuiting would skip this
    // row whenever an earlier one had changed.
    changed = writeCheck(stereoField, "ReWireDevice.ReWireStereoChannels") || changed;
    // The number rows are tested and written by hand so that the new value can be logged; an
    // untouched row writes nothing.
    if (midiPortsField->hasChanged()) {
        const int ports = midiPortsField->getIntValue();
        Log::info("Rewire.numMIDIPortsField modified to %d", ports);
        writeConfigIntValue("ReWireDevice.ReWireMIDIPorts", ports);
        changed = true;
    }
    if (channelsField->hasChanged()) {
        const int channels = channelsField->getIntValue();
        Log::info("Rewire._numChannelsField modified to %d", channels);
        writeConfigIntValue("ReWireDevice.ReWireChannels", channels);
        changed = true;
    }
    // Again the write comes first, so the adapter row is stored whatever happened above.
    return writeCheck(adapterField, "ReWireDevice.AlwaysUseAdapter") || changed;
}

} // namespace tarvik
