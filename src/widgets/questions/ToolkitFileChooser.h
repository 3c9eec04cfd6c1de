#pragma once
#include "hosts/common/PluginFileChooser.h"

#include <functional>

class wxWindow;

namespace tarvik {

// A hosted plug-in's file and folder requests as the toolkit's modal
// dialogs: a file dialog (window name "filedlg") with the request's title as
// its message, its initial folder, no default file and the wildcard of its
// types, for opening one file, saving one or opening several; or a folder
// dialog (window name "wxDirCtrl") with the title, no initial folder and
// the default style. Both come up on the window parent names when asked
// (the program's top window).
//
// GUI thread only.
class ToolkitFileChooser : public PluginFileChooser {
public:
    using ParentWindow = std::function<wxWindow*()>;
    explicit ToolkitFileChooser(ParentWindow parent);

    bool choose(const Request& request, std::vector<std::string>& paths) override;

private:
    ParentWindow parent_;
};

} // namespace tarvik
