#pragma once
#include "model/context/GUIContainer.h"
#include "model/module/look/NodletRect.h"
#include "widgets/plugins/common/PluginWindowRows.h"

#include <string>

namespace tarvik {

// A plug-in window: its tool rows (PluginWindowRows) and the module-window
// interfaces it implements (Interfaces, which together declare NodletGUI
// and setTitle) answered by the toolkit frame. Size and position are the frame's; a
// geometry NodletGUI accepts moves and sizes it; showing raises and focuses
// it; the title is the UTF-8 name. placeFrame puts a new frame at its
// remembered rectangle when usable, else centres it (centreByDefault) and
// not above y 50.
//
// Threads: GUI thread only.
template <class... Interfaces>
class PluginWindowFrame : public PluginWindowRows, public Interfaces... {
public:
    int getWidth() override { return GetSize().x; }
    int getHeight() override { return GetSize().y; }
    int getX() override { return GetPosition().x; }
    int getY() override { return GetPosition().y; }

    bool setGeometry(const NodletRect& rect) override
    {
        if (!this->NodletGUI::setGeometry(rect))
            return false;
        SetSize(static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.w),
                static_cast<int>(rect.h), wxSIZE_AUTO);
        return true;
    }

    void show(bool visible) override
    {
        Show(visible);
        if (visible) {
            Raise();
            SetFocus();
        }
        this->shown = visible;
    }

    void setTitle(const std::string& name) override { SetTitle(wxString::FromUTF8(name)); }

protected:
    void placeFrame(const NodletRect& saved)
    {
        int x = -1;
        int y = -1;
        bool useDefault = false;
        this->getPlacement(saved, x, y, useDefault);
        if (useDefault) {
            centreByDefault();
            const wxPoint at = GetPosition();
            if (at.y < 50)
                Move(at.x, 50);
        } else {
            Move(x, y);
        }
    }

    // Where a frame without a usable rectangle goes before the y 50 floor.
    virtual void centreByDefault() { CentreOnScreen(wxBOTH); }
};

} // namespace tarvik
