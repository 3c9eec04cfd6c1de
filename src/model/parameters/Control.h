#pragma once

namespace tarvik {

// The control the generic panel makes for a parameter (Parameter::getGUIKind).
// The numbers are stored in saved patches and presets: never renumber.
enum class Control : int {
    None = 0,               // no row
    Slider = 1,             // slider and value text box
    Checkbox = 2,
    Choice = 3,
    TextBox = 4,
    TextArea = 5,
    Button = 6,             // "Send command"
    FileSelector = 7,
    MediaPoolShortcut = 8,
    ToggleButton = 9,
    Label = 10,
    LED = 11,
    CommandButton = 12,
    LargeLabel = 13,
    Knob = 14,
    VerticalSlider = 15,
    GateLED = 16,
    SwitchButton = 17,      // reports press and release
    MediumLabel = 18,
    SliderNoTextBox = 19,
};

constexpr int toGUIKind(Control c) { return static_cast<int>(c); }

} // namespace tarvik
