#include "editor/palette/Drawer.h"

#include <wx/sizer.h>
#include <wx/window.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(Drawer, wxEvtHandler);

Drawer::Drawer() = default;

Drawer::Drawer(wxWindow* parent, const wxSize& contentSize) : parent_(parent), requestedHeight_(contentSize.y)
{
    const int client = parent ? parent->GetClientSize().y : contentSize.y;
    size_ = wxSize(contentSize.x, heightFor(contentSize.y, client));
}

Drawer::~Drawer() = default;

int Drawer::heightFor(int requested, int clientHeight)
{
    return requested <= clientHeight ? requested : clientHeight - 40;
}

int Drawer::heightFor(int requested, int clientHeight, int minimum)
{
    return std::max({heightFor(requested, clientHeight), minimum, 0});
}

int Drawer::fittedHeight() const
{
    // A window smaller than the content needs (a small one, or one the
    // window manager lays out once at 2 x 1 pixels on its way to the
    // screen) cuts the content off instead of squeezing its controls.
    wxSizer* sizer = content_->GetSizer();
    return heightFor(requestedHeight_, parent_->GetClientSize().y - (top_ - 20), sizer ? sizer->GetMinSize().y : 0);
}

void Drawer::setContentWindow(wxWindow* window)
{
    content_ = window;
    if (content_)
        content_->Hide();
}

void Drawer::refit()
{
    if (!open_ || !content_ || !parent_)
        return;
    size_.y = fittedHeight();
    content_->SetSize(0, top_, size_.x, size_.y);
    content_->Layout();
}

void Drawer::toggle()
{
    open_ = !open_;
    if (!content_)
        return;
    if (parent_)
        size_.y = fittedHeight();
    content_->SetSize(0, top_, size_.x, size_.y);
    content_->Show(open_);
    if (open_)
        content_->Raise();
    content_->Layout();
}
