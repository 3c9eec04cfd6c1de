/*
 * Turns a dropped spectrum text into a change of the module: OnData fetches the bytes and hands
 * them to OnDropText, which applies them wherever on the window they land.
 */
#include "widgets/spectral/GraphDropTarget.h"

#include "modules/spectral/graph/SpectrumText.h"

namespace tarvik {

wxDataFormat GraphDropTarget::format()
{
    static const wxDataFormat spectrum("application/x-nodlet-spectrum");
    return spectrum;
}

GraphDropTarget::GraphDropTarget(SpectralUsingGraph& module)
    : wxDropTarget(new wxCustomDataObject(format())), module_(module)
{
    data_ = static_cast<wxCustomDataObject*>(GetDataObject());
}

wxDragResult GraphDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult suggested)
{
    // GetData fills data_, so it has to run before the size and bytes are read.
    if (!data_ || !GetData() || data_->GetSize() == 0)
        return wxDragNone;
    const std::string text(static_cast<const char*>(data_->GetData()), data_->GetSize());
    return OnDropText(x, y, text) ? suggested : wxDragNone;
}

bool GraphDropTarget::OnDropText(wxCoord, wxCoord, const std::string& text)
{
    spectrumtext::apply(module_, text);
    return true;
}

} // namespace tarvik
