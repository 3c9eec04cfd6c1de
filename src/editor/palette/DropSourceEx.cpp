/*
 * Paints the label into a bitmap and gives it to the toolkit as the drag icon for copy and move,
 * then starts a drag only if there is data to carry. An empty label leaves the toolkit's own
 * picture in place.
 */
#include "editor/palette/DropSourceEx.h"

#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/settings.h>
#include <wx/window.h>

DropSourceEx::DropSourceEx(wxDataObject& data, wxWindow* window, const std::string& label)
    : wxDropSource(data, window), text(label)
{
    if (label.empty())
        return;
    const wxFont font = window ? window->GetFont() : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxIcon picture;
    picture.CopyFromBitmap(labelImage(label, font));
    SetIcon(wxDragCopy, picture);
    SetIcon(wxDragMove, picture);
}

wxDragResult DropSourceEx::DoDragDrop(int flags)
{
    if (!GetDataObject() || GetDataObject()->GetFormatCount() == 0)
        return wxDragNone;
    return wxDropSource::DoDragDrop(flags);
}

wxBitmap DropSourceEx::labelImage(const std::string& label, const wxFont& font)
{
    constexpr int kMargin = 4;
    const wxString shown = wxString::FromUTF8(label);
    wxBitmap measure(1, 1);
    // Text is measured on a DC that has a bitmap selected, hence the 1 by 1 one. A text of 60 by
    // 14 then gets an image of 68 by 22.
    wxMemoryDC dc(measure);
    dc.SetFont(font);
    const wxSize extent = dc.GetTextExtent(shown);
    dc.SelectObject(wxNullBitmap);

    wxBitmap image(extent.x + 2 * kMargin, extent.y + 2 * kMargin);
    dc.SelectObject(image);
    dc.SetFont(font);
    dc.SetBackground(wxBrush(wxColour(245, 245, 240)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(90, 90, 90)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, image.GetWidth(), image.GetHeight());
    dc.SetTextForeground(wxColour(20, 20, 20));
    dc.DrawText(shown, kMargin, kMargin);
    // Detaches the image from the DC before it is handed out.
    dc.SelectObject(wxNullBitmap);
    return image;
}
