#pragma once
#include <wx/event.h>
#include <wx/gdicmn.h>

class wxWindow;

// A panel that slides out of the left edge of a top-level window: its
// content window is docked inside the window at (0, 20), as wide as asked
// and as high as asked while that fits the window's client height (else
// that height minus 40), 20 pixels from the top and the bottom, but never
// lower than the content's sizer needs (then cut off at the bottom). It starts
// closed; toggle opens and closes it. GUI thread only.
class Drawer : public wxEvtHandler {
public:
    Drawer();
    Drawer(wxWindow* parent, const wxSize& contentSize);
    ~Drawer() override;

    virtual void toggle();
    // Sizes an open drawer's content window again for the parent's
    // current client height and lays it out.
    void refit();
    // The content's top edge in the parent: 20 unless the parent has a bar
    // there.
    void setContentTop(int top) { top_ = top; }

    bool isOpen() const { return open_; }
    // The content size the drawer gives its window.
    wxSize contentSize() const { return size_; }
    // The height for a requested one in a window of that client height.
    static int heightFor(int requested, int clientHeight);
    // The same, kept at least at the content's minimum and at 0.
    static int heightFor(int requested, int clientHeight, int minimum);

protected:
    // The derived class's content window (a child of the parent window).
    void setContentWindow(wxWindow* window);
    wxWindow* parentWindow() const { return parent_; }

private:
    int fittedHeight() const;

    wxWindow* parent_ = nullptr;
    wxWindow* content_ = nullptr;  // not owned
    wxSize size_;
    int requestedHeight_ = 0;
    int top_ = 20;
    bool open_ = false;

    wxDECLARE_DYNAMIC_CLASS(Drawer);
};
