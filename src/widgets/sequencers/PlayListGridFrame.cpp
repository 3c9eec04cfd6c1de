/*
 * Shows a sequencer module's play list as a grid below a row of boxes and buttons. Cells, boxes
 * and status line go through the one PlayListEditor inside the table, so they read the same data.
 * Box and button events pass from onControl to handle, which gives the text to the editor, writes
 * its answer back into the box and then tells the grid what changed. A timer refreshes the status
 * line.
 */
#include "widgets/sequencers/PlayListGridFrame.h"

#include "modules/sequencer/MIDIStepSequencer.h"
#include "platform/preferences/Settings.h"
#include "widgets/Translate.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/TextBox.h"
#include "widgets/sequencers/MIDIStepSequencerGUI.h"
#include "widgets/windows/FloatingFrames.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

namespace tarvik {

MyGridCellAttrProvider::MyGridCellAttrProvider() : shaded_(new wxGridCellAttr)
{
    shaded_->SetBackgroundColour(wxColour("LIGHT GREY"));
}

// DecRef rather than delete: wxGridCellAttr is reference counted, and a grid may still hold the
// pointer GetAttr handed out.
MyGridCellAttrProvider::~MyGridCellAttrProvider()
{
    shaded_->DecRef();
}

// The caller releases one reference to what it gets, so each path returns an attribute with a
// reference of its own, or null on an even row without one. Rows count from 0, so it is Channel 2,
// 4 and so on that are shaded.
wxGridCellAttr* MyGridCellAttrProvider::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) const
{
    wxGridCellAttr* base = wxGridCellAttrProvider::GetAttr(row, col, kind);
    if (row % 2 == 0)
        return base;
    if (!base) {
        shaded_->IncRef();
        return shaded_;
    }
    if (base->HasBackgroundColour())
        return base;
    // base may be shared with other cells, so a copy is coloured; the reference to base is dropped
    // because the caller gets the copy instead.
    wxGridCellAttr* shaded = base->Clone();
    shaded->SetBackgroundColour(wxColour("LIGHT GREY"));
    base->DecRef();
    return shaded;
}

PlayListGrid::PlayListGrid(MIDIStepSequencer& module) : editor_(module, tr("none"))
{
}

wxString PlayListGrid::GetValue(int row, int col)
{
    return wxString::FromUTF8(editor_.value(row, col));
}

void PlayListGrid::SetValue(int row, int col, const wxString& value)
{
    editor_.setValue(row, col, value.utf8_string());
}

// The type name picks wxGrid's editor and renderer. Channel rows give "choice:1,2,...,64,none", a
// drop-down list whose last entry is the same translation that the constructor passes to editor_.
wxString PlayListGrid::GetTypeName(int row, int)
{
    if (row < 16) {
        wxString choices = "choice:";
        for (int i = 1; i <= 64; ++i)
            choices << i << ",";
        return choices + wxString::FromUTF8(tr("none"));
    }
    return row == PlayListEditor::kBPMRow ? "double" : "long";
}

// The BPM row's type "double" is refused here, so wxGrid's float editor and renderer fall back on
// the texts of GetValue and SetValue. The steps row's "long" is accepted and goes through
// GetValueAsLong and SetValueAsLong.
bool PlayListGrid::CanGetValueAs(int, int, const wxString& typeName)
{
    return typeName == wxGRID_VALUE_STRING || typeName == wxGRID_VALUE_NUMBER;
}

bool PlayListGrid::CanSetValueAs(int row, int col, const wxString& typeName)
{
    return CanGetValueAs(row, col, typeName);
}

long PlayListGrid::GetValueAsLong(int row, int col)
{
    return row == PlayListEditor::kStepsRow ? editor_.steps(col) : 1;
}

void PlayListGrid::SetValueAsLong(int row, int col, long value)
{
    if (row == PlayListEditor::kStepsRow)
        editor_.setSteps(col, value);
}

wxString PlayListGrid::GetRowLabelValue(int row)
{
    if (row < 16)
        return wxString::FromUTF8(tr("Channel")) + " " + wxString::Format("%d", row + 1);
    return wxString::FromUTF8(tr(row == PlayListEditor::kBPMRow ? "BPM" : "Nb of steps"));
}

wxString PlayListGrid::GetColLabelValue(int col)
{
    return wxString::Format("%d", col + 1);
}

PlayListGridFrame::PlayListGridFrame(MIDIStepSequencerGUI* panel, MIDIStepSequencer& module)
    : panel_(panel), module_(module), timer_(this, TimerId)
{
    int32_t floating = 0;
    readConfigIntValue("Application.floatOnparent", floating);
    Create(panel, wxID_ANY, wxString::FromUTF8(tr("Playlist for ") + module.getName()), wxDefaultPosition,
           wxSize(745, 500), wxDEFAULT_FRAME_STYLE | 0x2 | (floating == 1 ? wxFRAME_FLOAT_ON_PARENT : 0), "frame");
    panel_->playListOpen = true;
    FloatingFrames::add(this);

    auto* body = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    table_ = new PlayListGrid(module);
    PlayListEditor& editor = table_->editor();
    auto* outer = new wxFlexGridSizer(1, 5, 5);
    auto* row = new wxFlexGridSizer(8, 5, 5);
    // Builds one column of the top row: label, box and, if button is not null, a button below. The
    // test boxId <= EndId relies on the order of enum Id: the length, start and end boxes act on
    // Enter and on loss of focus, while BPMId and StepsId come later and wait for their button.
    const auto group = [&](const char* label, int boxId, const std::string& text, int buttonId, const char* button) {
        auto* column = new wxFlexGridSizer(1, 5, 5);
        column->Add(new StaticText(body, wxID_ANY, wxString::FromUTF8(tr(label))), 0,
                    wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
        auto* box = new TextBox(body, boxId, wxString::FromUTF8(text), wxSize(70, -1), wxTE_PROCESS_ENTER);
        column->Add(box, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
        if (boxId <= EndId) {
            box->Bind(wxEVT_TEXT_ENTER, &PlayListGridFrame::onControl, this);
            box->Bind(EVT_TEXTBOX_FOCUS_LOST, &PlayListGridFrame::onControl, this);
        }
        if (button) {
            auto* b = new wxButton(body, buttonId, wxString::FromUTF8(tr(button)));
            b->Bind(wxEVT_BUTTON, &PlayListGridFrame::onControl, this);
            column->Add(b, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
        }
        row->Add(column, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
    };
    group("PlayList Length", LengthId, editor.lengthText(), 0, nullptr);
    group("PlayList Start", StartId, editor.startText(), 0, nullptr);
    group("PlayList End", EndId, editor.endText(), 0, nullptr);
    group("BPM", BPMId, editor.bpmText(), SetBPMId, "Set BPM");
    group("Num Steps", StepsId, editor.stepsText(), SetStepsId, "Set Num Steps");
    auto* reset = new wxButton(body, ResetId, wxString::FromUTF8(tr("Reset Events")));
    reset->Bind(wxEVT_BUTTON, &PlayListGridFrame::onControl, this);
    row->Add(reset, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
    outer->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);

    grid_ = new wxGrid(body, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "grid");
    // The table owns the attribute provider and, through the true below, the grid owns the table.
    // table_ is therefore a borrowed pointer that lives as long as grid_ and must not be deleted
    // here.
    table_->SetAttrProvider(new MyGridCellAttrProvider);
    grid_->SetTable(table_, true);
    grid_->SetMargins(0, 0);
    grid_->SetRowLabelSize(wxGRID_AUTOSIZE);
    grid_->SetGridLineColour(wxColour("LIGHT GREY"));
    outer->Add(grid_, 1, wxEXPAND);
    outer->AddGrowableRow(1);
    outer->AddGrowableCol(0);
    grid_->SetMinSize(wxSize(outer->CalcMin().x, 350));
    body->SetSizer(outer);
    const wxSize size = outer->GetMinSize();
    SetClientSize(wxSize(std::max(size.x, 745), size.y + 50));

    CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    Bind(wxEVT_TIMER, &PlayListGridFrame::onTimer, this, TimerId);
    timer_.Start(250);
    refreshStatus();
}

// Runs before wx deletes the child windows, so table_ still exists until the timer has stopped and
// no tick can reach refreshStatus.
PlayListGridFrame::~PlayListGridFrame()
{
    FloatingFrames::remove(this);
    panel_->playListOpen = false;
    timer_.Stop();
}

TextBox* PlayListGridFrame::box(int id) const
{
    return dynamic_cast<TextBox*>(FindWindow(id));
}

void PlayListGridFrame::onControl(wxCommandEvent& event)
{
    const int id = event.GetId();
    std::string text;
    // These three boxes send their text along; for the buttons handle reads the BPM or steps box
    // itself.
    if (id == LengthId || id == StartId || id == EndId)
        text = box(id)->GetValue().utf8_string();
    handle(id, text);
}

void PlayListGridFrame::handle(int id, const std::string& text)
{
    PlayListEditor& editor = table_->editor();
    switch (id) {
    case LengthId: {
        // Taken before setLength, since the delete message needs the first column to go: from 10
        // columns to 7, change is -3 and the message names position 7 and 3 columns.
        const int before = editor.columns();
        int change = 0;
        box(LengthId)->ChangeValue(wxString::FromUTF8(editor.setLength(text, change)));
        long n = 0;
        if (!PlayListEditor::wholeNumber(text, n) || n <= 0)
            return;
        if (change > 0) {
            // wxGrid keeps its own column count and would go on with the old one without this
            // message.
            wxGridTableMessage message(table_, wxGRIDTABLE_NOTIFY_COLS_APPENDED, change);
            grid_->ProcessTableMessage(message);
        } else if (change < 0) {
            wxGridTableMessage message(table_, wxGRIDTABLE_NOTIFY_COLS_DELETED, before + change, -change);
            grid_->ProcessTableMessage(message);
        }
        // Read back from the editor, so that the boxes show the loop it holds after the length
        // change. ChangeValue, unlike SetValue, sends no text event.
        box(StartId)->ChangeValue(wxString::FromUTF8(editor.startText()));
        box(EndId)->ChangeValue(wxString::FromUTF8(editor.endText()));
        break;
    }
    case StartId:
        box(StartId)->ChangeValue(wxString::FromUTF8(editor.setStart(text)));
        break;
    case EndId:
        box(EndId)->ChangeValue(wxString::FromUTF8(editor.setEnd(text)));
        break;
    case SetBPMId:
        box(BPMId)->ChangeValue(wxString::FromUTF8(editor.setAllBPM(box(BPMId)->GetValue().utf8_string())));
        refreshGrid();
        break;
    case SetStepsId:
        box(StepsId)->ChangeValue(wxString::FromUTF8(editor.setAllSteps(box(StepsId)->GetValue().utf8_string())));
        refreshGrid();
        break;
    case ResetId:
        editor.resetEvents();
        refreshGrid();
        break;
    default:
        break;
    }
}

// Needed after the editor has changed cells directly: the grid sees no SetValue call then and
// would go on showing the old texts.
void PlayListGridFrame::refreshGrid()
{
    grid_->ForceRefresh();
}

void PlayListGridFrame::onTimer(wxTimerEvent&)
{
    refreshStatus();
}

void PlayListGridFrame::refreshStatus()
{
    SetStatusText(wxString::FromUTF8(table_->editor().currentEvent(tr("Current event: %d"))), 1);
}

} // namespace tarvik
