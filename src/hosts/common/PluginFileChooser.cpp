#include "hosts/common/PluginFileChooser.h"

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
        out += name + " (*." + extension + ")|*." + extension;
    }
    return out;
}

void PluginFileChooser::install(PluginFileChooser* c)
{
    chooser.store(c, std::memory_order_release);
}

PluginFileChooser* PluginFileChooser::installed()
{
    return chooser.load(std::memory_order_acquire);
}

} // namespace tarvik
