/*
 * Creates the widgets of one level display and moves a connector's record into them on each tick.
 * A record marked as updated is copied, partly reset for the next round and compared with the
 * values last shown, so that unchanged numbers cause no redraw. The widgets are children of the
 * given parent, and the caller must put the box into a sizer.
 */
#include "widgets/meters/LevelStrip.h"

#include "model/module/PinMeter.h"
#include "widgets/controls/LED2.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/meters/PeakMeter.h"

#include <wx/sizer.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace tarvik {

LevelStrip::LevelStrip(wxWindow* parent, const std::string& text)
{
    label = new StaticText(parent, wxID_ANY, wxString::FromUTF8(text));
    value = new StaticText(parent, wxID_ANY, "-");
    hold = new StaticText(parent, wxID_ANY, "-oo");
    clip = new LED2(parent, wxID_ANY, wxSize(12, 12), *wxRED);
    meter = new PeakMeter(parent);
    box = new wxBoxSizer(wxVERTICAL);
    box->Add(label, 0, wxEXPAND);
    box->Add(value, 0, wxEXPAND);
    box->Add(hold, 0, wxEXPAND);
    box->Add(clip, 0, 0);
    box->Add(meter, 1, wxEXPAND);
}

std::string LevelStrip::holdText(float level)
{
    // Written as a negated test so that NaN also gives "-oo". The limit equals -120 dB; above it,
    // 0.5 gives "-6.0" and 1.0 gives "+0.0".
    if (!(level > 0.000001f))
        return "-oo";
    char text[32];
    std::snprintf(text, sizeof text, "%+3.1f", 20.0 * std::log10(static_cast<double>(level)));
    return text;
}

std::string LevelStrip::valueText(float extreme, const char* valueFormat)
{
    // The two infinity texts need an exact match; other values go through the caller's format.
    if (extreme == FLT_MIN)
        return "-oo  ";
    if (extreme == FLT_MAX)
        return "+oo  ";
    char text[64];
    std::snprintf(text, sizeof text, valueFormat, static_cast<double>(extreme));
    return text;
}

void LevelStrip::tick(PinMeter* record, double elapsedMs, const char* valueFormat)
{
    if (record && record->updated) {
        const bool clipped = record->clipped != 0;
        const float maxLevel = record->maxLevel;
        const float held = record->holdLevel;
        const float extreme = record->extreme;
        record->clipped = 0;
        record->maxLevel = 0.0f;
        record->updated = 0;
        if (clipped)
            clip->state.flashFor(500.0);
        if (maxLevel != meter->level) {
            meter->level = maxLevel;
            meter->hold = held;
            meter->Refresh(false);
        }
        // lastHold starts at 0, which the initial "-oo" already stands for.
        if (held != lastHold)
            hold->SetLabel(holdText(held));
        if (extreme != lastValue)
            value->SetLabel(valueText(extreme, valueFormat));
        lastHold = held;
        lastValue = extreme;
    }
    clip->tick(elapsedMs);
}

} // namespace tarvik
