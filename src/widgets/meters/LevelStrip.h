#pragma once
#include <string>

class LED2;
class StaticText;
class wxSizer;
class wxWindow;

namespace tarvik {

class PeakMeter;
struct PinMeter;

// One connector's level display in the monitor windows: label, value text
// (the last block's extreme sample), hold text (the held peak in dB), a clip
// LED and a peak meter, stacked in a vertical box. Ticked on the GUI tick
// with the connector's level record. GUI thread only.
class LevelStrip {
public:
    LevelStrip(wxWindow* parent, const std::string& label);

    wxSizer* sizer() const { return box; }
    // Reads and partly clears the record when it is fresh (clip, maximum,
    // updated) and shows it; the clip LED's 500 ms countdown runs on every
    // tick, so a lit LED goes dark once blocks stop coming. valueFormat is
    // the printf format of the value text ("%.3f").
    void tick(PinMeter* record, double elapsedMs, const char* valueFormat = "%.3f");

    static std::string holdText(float hold);
    static std::string valueText(float extreme, const char* valueFormat);

    StaticText* label = nullptr;
    StaticText* value = nullptr;
    StaticText* hold = nullptr;
    LED2* clip = nullptr;
    PeakMeter* meter = nullptr;

private:
    wxSizer* box = nullptr;
    float lastValue = 0.0f;
    float lastHold = 0.0f;
};

} // namespace tarvik
