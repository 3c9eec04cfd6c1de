#pragma once
#include "platform/au/PAUTypes.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik {

// One installed component of the unit layer, as its bundle declares it.
struct PAUComponent {
    au::PAUComponentDesc desc;
    std::string name;          // "Maker: Unit"
    uint32_t version = 0;
    bool hasVersion = false;   // the bundle gave a version (else it cannot be read)
    std::string bundle;        // the ".component" folder
    std::string library;       // the shared object holding the factory
    std::string factorySymbol;
};

// The installed components: every "<Name>.component" bundle in the unit
// folders ("<Library>/Audio/Plug-Ins/Components" of the user, local and
// network libraries, then the application's "Components" folder), read on
// first use. Lookups match a description whose zero fields match anything.
//
// Components handed out stay valid for the whole run (a rescan adds new
// records, it never frees old ones). Threads: any non-real-time thread; one
// internal lock.
class PAUComponents {
public:
    // Limits on what a bundle declares.
    static constexpr size_t kMaxComponentsPerBundle = 256;
    static constexpr size_t kMaxNameBytes = 255;

    static PAUComponents& instance();

    // The user library is "$XDG_DATA_HOME/Tarvik/Library" (XDG_DATA_HOME
    // defaulting to ~/.local/share), the local one
    // "/usr/local/share/tarvik/Library", the network one
    // "/usr/share/tarvik/Library".
    static std::vector<std::string> libraryFolders();
    static std::vector<std::string> defaultFolders();

    // Replaces the folders searched (tests) and forgets what was read.
    void setFolders(std::vector<std::string> folders);
    // Reads the folders again on the next lookup.
    void rescan();

    // The first component after `after` (null: from the start) matching desc.
    const PAUComponent* findNext(const PAUComponent* after, const au::PAUComponentDesc& desc);
    size_t count();

    // The bundles' components of one folder, in name order (no lock; the
    // caller keeps the list).
    static void readFolder(const std::string& folder, std::vector<PAUComponent>& out);
    // The components one bundle declares, in its order.
    static void readBundle(const std::string& bundle, std::vector<PAUComponent>& out);

private:
    PAUComponents();
    void scanLocked();

    std::mutex lock_;
    bool scanned_ = false;
    std::vector<std::string> folders_;
    std::deque<PAUComponent> all_;             // every record ever read, stable addresses
    std::vector<const PAUComponent*> current_; // the ones of the last scan, in order
};

} // namespace tarvik
