#pragma once
#include <wx/scrolwin.h>

class wxSizer;

namespace tarvik {

// A scrolled window that shows its whole content unless that is larger than
// the display; then it wants no more than the display holds (less a margin
// for the window's frame and bars) and its content scrolls. It asks for its
// content's size again whenever the content changes size (the toolkit
// measures some controls only once they are on screen). GUI thread only.
class ScrollArea : public wxScrolledWindow {
public:
    ScrollArea(wxWindow* parent, long style);

    // Takes the content, limits the area to the display the parent is on and
    // sets the scroll steps (0: that way does not scroll) of the ways the
    // content passes that limit; the others have no scroll bar. Returns the
    // size the area shows.
    wxSize holdContent(wxSizer* content, int stepX, int stepY);
    // The same again for the content's size now (controls that measure
    // larger once on screen); returns the size the area shows.
    wxSize fitContent();

    wxSize limit{-1, -1};

protected:
    wxSize DoGetBestSize() const override;

private:
    int barWidth() const;
    int barHeight() const;

    int stepX_ = 0, stepY_ = 0;
    // The room the scroll bars shown take besides the content.
    wxSize withBars_{0, 0};
};

} // namespace tarvik
