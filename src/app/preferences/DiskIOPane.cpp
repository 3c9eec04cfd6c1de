/*
 * Shows two drop-down rows whose position in the list is the stored number, and writes back only
 * the rows the user moved.
 */
#include "app/preferences/DiskIOPane.h"

#include "app/preferences/PrefField.h"
#include "platform/preferences/Settings.h"
#include "widgets/Translate.h"


namespace tarvik {

DiskIOPane::DiskIOPane(wxWindow* notebook) : PrefPane(notebook, tr("Disk I/O"))
{
    // Values and labels run in parallel: a stored 2 shows "always". An unlisted 7 shows "never"
    // but stays stored until the row is moved.
    wavexField = new ChoicePrefField(this, tr("use WAVEFORMATEXTENSIBLE: "), {"0", "1", "2"},
                                     {tr("never"), tr("adaptive"), tr("always")},
                                     std::to_string(readInt("DiskIO.wavex", 1)), tr("Wave file header settings"));
    addField(wavexField);
    formatField = new ChoicePrefField(this, tr("Preferred file output: "), {"0", "1"}, {tr("AIFF"), tr("WAVE")},
                                      std::to_string(readInt("DiskIO.preferredFormat", 0)));
    addField(formatField);
}

bool DiskIOPane::apply()
{
    bool changed = false;
    if (wavexField->hasChanged()) {
        // The index is stored because the labels are words, from which getIntValue would read 0.
        writeConfigIntValue("DiskIO.wavex", wavexField->selection());
        changed = true;
    }
    if (formatField->hasChanged()) {
        writeConfigIntValue("DiskIO.preferredFormat", formatField->selection());
        changed = true;
    }
    return changed;
}

} // namespace tarvik
