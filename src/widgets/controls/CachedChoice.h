#pragma once
#include "widgets/controls/Choice.h"

#include <string>

// A Choice whose preferred size is measured once per key and then shared by
// every cached choice with that key for the rest of the run, so that windows
// with many identical long lists open quickly. The creator sets cacheKey
// before the control is first laid out. GUI thread only.
class CachedChoice : public Choice {
public:
    CachedChoice();
    CachedChoice(wxWindow* parent, wxWindowID id, const std::string& key, const wxSize& size = wxDefaultSize);

    std::string cacheKey;

protected:
    wxSize DoGetBestSize() const override;

private:
    wxDECLARE_DYNAMIC_CLASS(CachedChoice);
};
