#pragma once
#include <string>

namespace tarvik {

class Nodlet;
class Parameter;

// What "Apply" and "Reset" of the parameter properties do to one parameter,
// apart from the window: the user range, the mutation factor and the lock,
// written at once (not undoable) and, when asked, into every preset of the
// module. Decibel parameters (curves 4 and 5) are shown and entered in dB.
// GUI thread; the module and the parameter must stay in place.
class ParameterPropertiesRules {
public:
    // The three field texts, as typed or as the rules rewrite them.
    struct Fields {
        std::string minimum;
        std::string maximum;
        std::string mutation;
    };

    // A stored value as the fields and labels show it: dB figures for
    // curves 4 and 5 (-99999 for 0 and below), PDoubleToString without its
    // comma replacement.
    static std::string shownText(const Parameter& parameter, double stored);
    // The texts a first selected parameter loads into the dialog.
    static Fields loadedFields(const Parameter& parameter);

    // Reads the fields (an unreadable text keeps the current setting), sets
    // the mutation factor (0..100 %), the user range (swapped when reversed,
    // clamped to the range, decibel bounds above the curve's threshold keep
    // the current bound) and the lock, sets the value again inside the new
    // range and answers the fields rewritten from what the parameter now
    // holds.
    static Fields apply(Nodlet& module, Parameter& parameter, const Fields& typed, bool locked, bool allPresets);
    // The full range, a factor of 10 % and no lock.
    static Fields reset(Nodlet& module, Parameter& parameter, bool allPresets);

private:
    // Narrows or moves the user range to lo..hi in an order the parameter
    // accepts: the maximum first when the range moves up past the current
    // maximum, the minimum first otherwise.
    static void setUserRange(Parameter& parameter, double lo, double hi);
    // Sets the value again, moved into the user range when outside it, and
    // tells the module's listeners.
    static void refreshValue(Nodlet& module, Parameter& parameter);
};

} // namespace tarvik
