#pragma once
#include <string>

namespace tarvik {

class Parameter;

// What the generic panel shows for a parameter and which typed texts it
// takes. Decibel parameters (curves 4 and 5) are shown and typed in dB:
// 20 x log10(value), -99999 for 0 and below; the typed range runs from
// 20 x log10(minimum) (-9999 for a minimum of 0 or below) to
// 20 x log10(maximum). GUI thread (reads the parameter).
class ValueEntry {
public:
    static bool isDecibel(const Parameter& parameter);
    // The slider's text box text: dB text or the value text.
    static std::string shownText(const Parameter& parameter);
    // A text as wide as the widest the slider's text box shows for a value
    // in range (all digits of the larger bound, six decimals): what the box
    // is sized to.
    static std::string widestText(const Parameter& parameter);
    // The text of a decibel figure as shown (PDoubleToString, no comma
    // replacement): -99999 reads "-99999.0".
    static std::string decibelText(double value);
    // A slider's text box: true, with the value to set, when the text is one
    // number inside the accepted range (both ends included).
    static bool sliderEntry(const Parameter& parameter, const std::string& text, double& value);
    // A "Text Box" row of a real parameter: with decimals any number, without
    // them a whole base-10 integer only; true with the value when it lies
    // within minimum..maximum. Other types take any text (true, no value).
    static bool textBoxEntry(const Parameter& parameter, const std::string& text, double& value);
};

} // namespace tarvik
