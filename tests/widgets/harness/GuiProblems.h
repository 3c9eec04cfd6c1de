#pragma once
#include <string>
#include <vector>

namespace tarvik::test {

// What a GUI test must never produce: toolkit assertions, GLib/GTK warnings
// and criticals, and toolkit error or warning log messages. The test main
// records them from the moment the toolkit starts; GuiTest fails the test
// during which they arrived, and the main fails the run for any left over.
class GuiProblems {
public:
    // Installs the recorders (assertion handler, GLib default handler, log
    // target). Called once by the test main, before the toolkit starts.
    static void install();
    static void installToolkitHooks();
    static void add(const std::string& problem);
    // The problems recorded since the last take, which are forgotten.
    static std::vector<std::string> take();
};

} // namespace tarvik::test
