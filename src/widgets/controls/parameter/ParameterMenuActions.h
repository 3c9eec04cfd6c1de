#pragma once
#include "widgets/controls/parameter/ParameterMenu.h"

namespace tarvik {

class Parameter;

// The actions behind the parameter menus of the controls: reset to the
// default text, type a value ("Change value", in dB for the decibel
// curves), show the links dialog, remove the links to or from the
// parameter. Values are set through the parameter's owner, so a module
// window refreshes, and announced at once. GuiSetup installs one instance.
// GUI thread only.
class ParameterMenuActions : public ParameterMenu::Actions {
public:
    double resetToDefault(ControlListener* listener, int controlId) override;
    double changeValue(ControlListener* listener, int controlId) override;
    void manageLinks(ControlListener* listener, int controlId) override;
    void removeLinksTo(ControlListener* listener, int controlId) override;
    void removeLinksFrom(ControlListener* listener, int controlId) override;

    // The rules without dialogs: the default when it is a number within the
    // range; a typed figure (dB for the decibel curves) that differs from
    // the shown one and lies within the range. Both answer the new
    // normalized value, or ParameterMenu::kNoValue when nothing was set.
    static double applyDefault(Parameter* parameter);
    static double shownFigure(const Parameter* parameter);
    static double applyEntered(Parameter* parameter, double entered);
    // Unlinks every link whose listener (toParameter) or producer (else)
    // is the parameter, in the pool's order.
    static void removeLinks(Parameter* parameter, bool toParameter);

    static ParameterMenuActions& instance();
};

} // namespace tarvik
