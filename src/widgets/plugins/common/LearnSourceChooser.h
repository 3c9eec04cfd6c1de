#pragma once

class wxWindow;

namespace tarvik {

class MIDIParamsSource;

// Asks which MIDI source of the patch a plug-in window learns from: with no
// source it tells the user that one is needed, with one it takes it (asking
// only for the CC type when advanced CC types are on), with several it asks.
// Answers null when there is none or the user cancelled; the source is
// looked up again by its UID after the dialogs. GUI thread.
MIDIParamsSource* chooseLearnSource(wxWindow* parent, int& ccType);

} // namespace tarvik
