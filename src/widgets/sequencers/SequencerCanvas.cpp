/*
 * Draws one sequence as a grid of notes by steps and turns mouse input into edits. Mouse positions
 * become grid coordinates and go to the StepGridEditor, which changes cells and answers with an
 * Outcome; apply then sets the status text and invalidates the touched strip, and onPaint redraws
 * from the module's bank. Separately, OnIdle watches the bar position and repaints when it moves.
 * dirty_ tells onPaint which kind of repaint it is: apply sets it and onPaint clears it.
 */
#include "widgets/sequencers/SequencerCanvas.h"

#include "model/context/GUIContainer.h"
#include "model/context/NodletContext.h"
#include "model/tables/SharedTables.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "platform/preferences/Settings.h"
#include "widgets/Translate.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <cmath>

namespace tarvik {
namespace {

constexpr int kWidth = StepGridEditor::kStepWidth;

wxColour grey(int g)
{
    return wxColour(static_cast<unsigned char>(g), static_cast<unsigned char>(g), static_cast<unsigned char>(g));
}

// The colour of a note start: its pitch class's colour, brighter when
// louder.
wxColour noteColour(int note, int velocity)
{
    const float* rgb = SharedTables::noteColours[note];
    float r = rgb[0], g = rgb[1], b = rgb[2];
    if (r == 0.0f && g == 0.0f && b == 0.0f)
        r = g = b = 1.0f;  // tables not filled (tests): plain grey levels
    // Velocity 127 with c = 1 gives 254, velocity 64 with c = 0.5 gives 64; the cap at 255 keeps a
    // larger product from overflowing the cast.
    const auto level = [velocity](float c) {
        return static_cast<unsigned char>(std::min(255.0f, std::trunc(2.0f * velocity * c)));
    };
    return wxColour(level(r), level(g), level(b));
}

} // namespace

SequencerCanvas::SequencerCanvas(wxWindow* parent, MIDIStepSequencer& module, GUIContainer* window)
    : wxScrolledWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 200), wxSUNKEN_BORDER | wxVSCROLL, "panel"),
      module_(module), window_(window), editor_(module, tr("Velocity"))
{
    // wxAutoBufferedPaintDC in onPaint requires this style, which also leaves the whole background
    // to onPaint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxBLACK);
    SetScrollbars(16, 16, 0, 129);
    SetVirtualSize(StepGridEditor::kLeftMargin + 32 * kWidth + 10, virtualHeight());
    if (NodletContext* context = module_.getContext())
        context->addGuiIdleListener(this);
    int32_t show = 1;
    readConfigIntValue("StepSequencer.showCursor", show);
    showCursor_ = show != 0;
    Bind(wxEVT_PAINT, &SequencerCanvas::onPaint, this);
    Bind(wxEVT_SIZE, &SequencerCanvas::onSize, this);
    for (const auto& type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                             wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP})
        Bind(type, &SequencerCanvas::onMouse, this);
    // Another window took the mouse during a press: the press ends there.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { editor_.buttonUp(); });
}

SequencerCanvas::~SequencerCanvas()
{
    if (HasCapture())
        ReleaseMouse();
    // Without this the context would go on calling OnIdle on a destroyed canvas.
    if (NodletContext* context = module_.getContext())
        context->removeGuiIdleListener(this);
}

int SequencerCanvas::virtualHeight() const
{
    return StepGridEditor::kTopMargin + 128 * editor_.rowHeight() + 10;
}

// The editor goes first: it clamps the zoom and sets the row height, and the scroll range and
// virtualHeight below are worked out from these.
void SequencerCanvas::setZoom(int zoom)
{
    editor_.setZoom(zoom);
    SetScrollbars(kWidth, 20, 0, StepGridEditor::verticalUnits(editor_.zoom()));
    SetVirtualSize(StepGridEditor::kLeftMargin + 32 * kWidth + 10, virtualHeight());
    Scroll(0, 0);
    Refresh(false);
}

// With lowest note 36, 7 pixel rows and a view of 200 pixels, the note's row starts 91 * 7 = 637
// pixels below the top margin, and the view's top lies 637 + 21 - 200 = 458 pixels below it.
void SequencerCanvas::showLowestNote()
{
    constexpr int kMiddleC = 60;
    const int lowest = editor_.lowestNote();
    const int rowHeight = editor_.rowHeight();
    const int view = GetClientSize().y;
    const int rowTop = StepGridEditor::kTopMargin + (127 - (lowest >= 0 ? lowest : kMiddleC)) * rowHeight;
    // Two rows below the lowest note stay in view, so that it reads as the
    // bottom of what is there.
    const int top = lowest >= 0 ? rowTop + 3 * rowHeight - view : rowTop + rowHeight / 2 - view / 2;
    // Scroll takes whole units, and top is rounded up so that the bottom rows are not cut off: 458
    // pixels at 20 per unit give 23, not 22. A unit of 0 means no vertical scrolling and would
    // divide by zero.
    int unitX = 0, unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    if (unitY > 0)
        Scroll(0, std::max(0, top) / unitY + (std::max(0, top) % unitY != 0));
}

void SequencerCanvas::onSize(wxSizeEvent& event)
{
    if (!painted_)
        showLowestNote();
    event.Skip();
}

wxPoint SequencerCanvas::cellPoint(int step, int note) const
{
    return CalcScrolledPosition(wxPoint(StepGridEditor::kLeftMargin + step * kWidth,
                                        StepGridEditor::kTopMargin + (127 - note) * editor_.rowHeight()));
}

void SequencerCanvas::onMouse(wxMouseEvent& event)
{
    // The editor counts from the top left of the whole grid, so the scroll offset is added first.
    const wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) {
        apply(editor_.motion(p.x, p.y));
    } else if (type == wxEVT_LEFT_DOWN) {
        apply(editor_.leftDown(p.x, p.y, event.ShiftDown()));
    } else if (type == wxEVT_RIGHT_DOWN) {
        apply(editor_.rightDown(p.x, p.y));
    } else if (type == wxEVT_MIDDLE_DOWN) {
        apply(editor_.middleDown(p.x, p.y));
    } else {
        editor_.buttonUp();
        if (HasCapture())
            ReleaseMouse();
        return;
    }
    // Capture keeps the drag's motion and the release coming when the pointer leaves the canvas;
    // the HasCapture test stops a second button from capturing again.
    if (type != wxEVT_MOTION && !HasCapture())
        CaptureMouse();
    event.Skip();
}

void SequencerCanvas::apply(const StepGridEditor::Outcome& outcome)
{
    if (outcome.statusChanged && window_)
        window_->setStatusText(outcome.status);
    if (!outcome.repaint)
        return;
    dirty_ = true;
    const int top = CalcScrolledPosition(wxPoint(0, editor_.stripTop())).y;
    RefreshRect(wxRect(0, top, StepGridEditor::kLeftMargin + 32 * kWidth,
                       2 * editor_.rowHeight() + StepGridEditor::kTopMargin),
                false);
}

// With calls 40 ms apart the third one, at 120 ms, makes the check, and the sum restarts at 0. An
// unchanged position causes no repaint.
void SequencerCanvas::OnIdle(double elapsedMs)
{
    idleTime_ += elapsedMs;
    if (idleTime_ < 100.0)
        return;
    idleTime_ = 0.0;
    const double position = module_.barPosition();
    if (position != shownPosition_) {
        shownPosition_ = position;
        Refresh(false);
    }
}

void SequencerCanvas::onPaint(wxPaintEvent&)
{
    painted_ = true;
    wxAutoBufferedPaintDC dc(this);
    // Shifts the DC's origin by the scroll offset, so that everything below can draw in grid
    // coordinates.
    DoPrepareDC(dc);
    int width = GetClientSize().x;
    if (width == 0)
        width = 700;
    // The grid on black; a canvas wider than its 32 steps shows the
    // panel's own colour beyond them.
    const int gridWidth = StepGridEditor::kLeftMargin + 32 * kWidth + 10;
    const wxPoint origin = CalcUnscrolledPosition(wxPoint(0, 0));
    if (origin.x + width > gridWidth) {
        const wxColour beyond = GetParent()->GetBackgroundColour();
        dc.SetBrush(wxBrush(beyond));
        dc.SetPen(wxPen(beyond));
        dc.DrawRectangle(gridWidth, 0, origin.x + width - gridWidth, virtualHeight());
    }
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(origin.x, 0, std::max(gridWidth - origin.x, 0), virtualHeight());
    drawGrid(dc);
    drawNotes(dc);
    // A repaint made for an edit leaves the cursor out until the play
    // position moves.
    const bool edit = dirty_;
    dirty_ = false;
    if (edit || !showCursor_)
        return;
    const int x = static_cast<int>(StepGridEditor::kLeftMargin + shownPosition_ * 0.25 * 32 * kWidth);
    dc.SetPen(wxPen(*wxGREEN, 1));
    dc.DrawLine(x, 0, x, virtualHeight());
    ++cursorPaints_;
}

void SequencerCanvas::drawGrid(wxDC& dc)
{
    const int steps = editor_.activeSteps();
    const int rowHeight = editor_.rowHeight();
    const int left = StepGridEditor::kLeftMargin;
    const int top = StepGridEditor::kTopMargin;
    dc.SetFont(wxFont(wxFontInfo(7)));
    dc.SetTextForeground(grey(200));
    for (int i = 0; i <= 128; ++i) {
        const int y = top + i * rowHeight;
        dc.SetPen(wxPen(grey(225)));
        dc.DrawLine(left, y, left + steps * kWidth, y);
        dc.SetPen(wxPen(grey(75)));
        dc.DrawLine(left + steps * kWidth, y, left + 32 * kWidth, y);
    }
    // Rows below 8 pixels are too low for the names, so zoom 14 with its 7 pixel rows shows none.
    if (rowHeight >= 8)
        for (int i = 0; i < 128; ++i)
            dc.DrawText(SharedTables::noteNames[127 - i], 2, top + i * rowHeight + (rowHeight - 9) / 2);
    for (int j = 0; j <= 32; ++j) {
        const bool active = j <= steps;
        int g = active ? 125 : 25;
        if (j == 8 || j == 24)
            g = active ? 175 : 50;
        else if (j == 16)
            g = active ? 225 : 75;
        dc.SetPen(wxPen(grey(g)));
        dc.DrawLine(left + j * kWidth, top, left + j * kWidth, top + 128 * rowHeight);
    }
}

// A cell holds a velocity above 0 where a note starts, -1 where it goes on, -2 where it ends and 0
// where there is none. The shapes are offsets from the cell's corner: at zoom 16 rows are 8 high,
// a is 6 and c, the height of the points, is 3.
void SequencerCanvas::drawNotes(wxDC& dc)
{
    const StepSequenceBank& bank = module_.bank();
    const int s = editor_.sequence();
    const int rowHeight = editor_.rowHeight();
    const int h = kWidth / 2;
    const int a = rowHeight - 2;
    const int c = editor_.zoom() / 4 - 1;
    const wxPoint diamond[] = {{0, c}, {h, a}, {kWidth, c}, {h, 0}};
    const wxPoint start[] = {{0, c}, {h, a}, {kWidth, a}, {kWidth, 0}, {h, 0}};
    const wxPoint end[] = {{0, 0}, {0, a}, {h, a}, {kWidth, c}, {h, 0}};
    for (int i = 0; i < 128; ++i) {
        const int note = 127 - i;
        if (!bank.used(s, note))
            continue;
        const int y = StepGridEditor::kTopMargin + i * rowHeight + 1;
        for (int t = 0; t < 32; ++t) {
            const int v = bank.cell(s, t, note);
            if (v <= 0)
                continue;
            const wxColour colour = noteColour(note, v);
            dc.SetPen(wxPen(colour));
            dc.SetBrush(wxBrush(colour));
            const int x = StepGridEditor::kLeftMargin + t * kWidth;
            if (t == 31 || bank.cell(s, t + 1, note) >= 0) {
                dc.DrawPolygon(4, diamond, x, y, wxODDEVEN_RULE);
                continue;
            }
            dc.DrawPolygon(5, start, x, y, wxODDEVEN_RULE);
            // A start at step 4, -1 at 5 and 6 and -2 at 7 give u = 2 and last = 7: the rectangle
            // covers steps 5 and 6, the end shape step 7.
            int u = 0;
            while (t + 1 + u < 32 && bank.cell(s, t + 1 + u, note) == -1)
                ++u;
            if (u > 0)
                dc.DrawRectangle(x + kWidth, y, u * kWidth, a + 1);
            const int last = t + u + 1;
            // last is 32 when the ties run to the grid's edge; there is no cell to read then, and
            // no end shape.
            if (last < 32 && bank.cell(s, last, note) < 0)
                dc.DrawPolygon(5, end, StepGridEditor::kLeftMargin + last * kWidth, y, wxODDEVEN_RULE);
            t = last;
        }
    }
}

} // namespace tarvik
