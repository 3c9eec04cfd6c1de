#pragma once
#include <string>

class TextBox;
class wxTextCtrl;
class wxWindow;

namespace tarvik {

class Parameter;
class ParameterSource;

// The large text areas bound to text parameters (comments, value lists,
// activity logs): 300 x 190 pixels, black text in a fixed-pitch font of the
// given size, holding the parameter's text. GUI thread only.
TextBox* newTextArea(wxWindow* parent, int id, const std::string& text, long style, int points = 10);

// An edit of such an area: Return first puts a line break at the caret
// (replacing a selection); then a text that differs from the parameter's
// becomes its value and is announced to the owner, its links and OSC.
// True when the parameter changed.
bool commitTextArea(ParameterSource& owner, Parameter& parameter, wxTextCtrl& area, bool enter);

// Shows a text changed elsewhere with the caret left where it was (at most
// at the end of the new text).
void replaceKeepingCaret(wxTextCtrl& area, const std::string& text);

} // namespace tarvik
