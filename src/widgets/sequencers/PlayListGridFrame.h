#pragma once
#include "widgets/sequencers/PlayListEditor.h"

#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/timer.h>

class TextBox;

namespace tarvik {

class MIDIStepSequencer;
class MIDIStepSequencerGUI;

// Shades every second row of the play list grid light grey.
class MyGridCellAttrProvider : public wxGridCellAttrProvider {
public:
    MyGridCellAttrProvider();
    ~MyGridCellAttrProvider() override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) const override;

private:
    wxGridCellAttr* shaded_;
};

// The play list as a grid table: one column per event, rows for the 16
// channels' sequences ("none" for 64), the tempo and the steps.
class PlayListGrid : public wxGridTableBase {
public:
    explicit PlayListGrid(MIDIStepSequencer& module);

    int GetNumberRows() override { return PlayListEditor::kRows; }
    int GetNumberCols() override { return editor_.columns(); }
    bool IsEmptyCell(int, int) override { return false; }
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    wxString GetTypeName(int row, int col) override;
    bool CanGetValueAs(int row, int col, const wxString& typeName) override;
    bool CanSetValueAs(int row, int col, const wxString& typeName) override;
    long GetValueAsLong(int row, int col) override;
    bool GetValueAsBool(int, int) override { return false; }
    void SetValueAsBool(int, int, bool) override {}
    void SetValueAsLong(int row, int col, long value) override;
    wxString GetRowLabelValue(int row) override;
    wxString GetColLabelValue(int col) override;

    PlayListEditor& editor() { return editor_; }

private:
    PlayListEditor editor_;
};

// The play list window of a step sequencer panel: the length, loop and
// default boxes above the grid, the event being played in the status line
// (four times a second). Sets the panel's play-list-open flag while it
// exists. GUI thread only.
class PlayListGridFrame : public wxFrame {
public:
    enum Id { TimerId = 2002, LengthId, StartId, EndId, BPMId, SetBPMId, StepsId, SetStepsId, ResetId };

    PlayListGridFrame(MIDIStepSequencerGUI* panel, MIDIStepSequencer& module);
    ~PlayListGridFrame() override;

    wxGrid* grid() const { return grid_; }
    TextBox* box(int id) const;
    // The handler of the boxes and buttons (id, and the text the event
    // carries for the boxes 2003 .. 2005).
    void handle(int id, const std::string& text);
    void refreshStatus();

private:
    void onControl(wxCommandEvent& event);
    void onTimer(wxTimerEvent& event);
    void refreshGrid();

    MIDIStepSequencerGUI* panel_;
    MIDIStepSequencer& module_;
    wxTimer timer_;
    PlayListGrid* table_ = nullptr;
    wxGrid* grid_ = nullptr;
};

} // namespace tarvik
