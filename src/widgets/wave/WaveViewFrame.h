#pragma once
#include <wx/frame.h>

#include <string>

namespace tarvik {

class WaveView;
class WaveViewParent;

// A free-standing window that shows one WaveView (a media file from the
// generic panel or the media pool). Owners attach the data provider and set
// the selection through view->waveLayer(). Closing it destroys it; the
// owner hears of it through waveViewDestroyed. GUI thread only.
class WaveViewFrame : public wxFrame {
public:
    WaveViewFrame(wxWindow* parent, WaveViewParent* owner, const wxPoint& position, const wxSize& size,
                  const std::string& title, bool selectionEnabled);

    WaveView* view = nullptr;
};

} // namespace tarvik
