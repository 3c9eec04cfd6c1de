/*
 * Keeps a pointer to the installed file dialog, without owning it, and builds the dialog's filter
 * text.
 */
#include "hosts/common/PluginFileChooser.h"

#include "util/EmptySeams.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<PluginFileChooser*> chooser{nullptr};
}

std::string PluginFileChooser::wildcard(const Request& request)
{
    std::string out;
    for (const auto& [name, extension] : request.types) {
        if (!out.empty())
            out += "|";
        // The pair ("Bank", "fxb") becomes "Bank (*.fxb)|*.fxb".
        out += name + " (*." + extension + ")|*." + extension;
    }
    return out;
}

void PluginFileChooser::install(PluginFileChooser* c)
{
    // Pairs with the acquire load in installed: whoever sees the pointer also sees the finished
    // object.
    chooser.store(c, std::memory_order_release);
}

PluginFileChooser* PluginFileChooser::installed()
{
    PluginFileChooser* c = chooser.load(std::memory_order_acquire);
    if (!c)
        EmptySeams::note("PluginFileChooser", "a plug-in's file and folder requests are refused");
    return c;
}

} // namespace tarvik
