#pragma once
#include <string>

class wxFrame;

namespace tarvik {

class NodletInstance;

// The application's window: a frame named "TopFrame" at (305, 25) holding
// the patch canvas of the instance's shown group. GUI thread.
wxFrame* makeStartupWindow(NodletInstance* instance, const std::string& title);

} // namespace tarvik
