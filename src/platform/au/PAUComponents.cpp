/*
 * Finds installed audio unit components by reading the property list of each bundle and answers
 * lookups from the result. A lookup takes the lock and scans only if no scan is current; the scan
 * goes from folders to bundles to the entries each bundle declares. New records are moved into a
 * store that only grows, while a second list of pointers holds the latest scan in search order.
 * Changing the folders or asking for a rescan only clears a flag, so the disk is read by the next
 * lookup.
 */
#include "platform/au/PAUComponents.h"

#include "platform/bundle/PBundleCode.h"
#include "platform/bundle/PPlistNode.h"
#include "util/Log.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace tarvik {

namespace {

constexpr size_t unitBundleKMaxInfoBytes = 1u << 20;

bool unitBundleIsFolder(const std::string& path)
{
    struct stat info{};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> unitBundleFolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order. Sorting keeps the component order, and the choice of library
    // within a bundle, the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

bool unitBundleEndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Packs exactly four bytes into a number, first character highest: "abcd" gives 0x61626364. The
// uint8_t casts keep bytes above 0x7F from being sign-extended over the others. On failure out is
// left untouched.
bool unitBundleCode(const PPlistNode* node, uint32_t& out)
{
    if (!node || node->type() != PPlistNode::Type::String || node->textValue().size() != 4)
        return false;
    const std::string& t = node->textValue();
    out = (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
          uint32_t(uint8_t(t[3]));
    return true;
}

bool unitBundleReadText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    char buffer[4096];
    // The last block is usually short, which makes read fail although bytes arrived; gcount keeps
    // that block from being lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        s.write(buffer, in.gcount());
        if (size_t(s.tellp()) > unitBundleKMaxInfoBytes)
            return false;
    }
    text = s.str();
    return true;
}

} // namespace

void PAUComponents::readBundle(const std::string& bundle, std::vector<PAUComponent>& out)
{
    std::string text;
    const std::string info = bundle + "/Contents/Info.plist";
    // A bundle whose Info.plist cannot be opened or is over the size limit is skipped silently;
    // one that does not parse is logged.
    if (!unitBundleReadText(info, text))
        return;
    PPlistNode root;
    std::string why;
    if (!PPlistNode::parse(text, root, why) || !root.isDict()) {
        Log::error("unit bundle %s: Info.plist is not usable: %s", bundle.c_str(), why.c_str());
        return;
    }
    const PPlistNode* list = root.find("AudioComponents");
    if (!list || list->type() != PPlistNode::Type::Array)
        return;
    std::string library;
    const std::string codeFolder = bundle + "/Contents/" + PBundleCode::architecture() + "-linux";
    // The first .so in name order is taken. Without one, library stays empty and the components
    // are still listed.
    for (const std::string& name : unitBundleFolderEntries(codeFolder))
        if (unitBundleEndsWith(name, ".so")) {
            library = codeFolder + "/" + name;
            break;
        }
    size_t taken = 0;
    for (const PPlistNode& entry : list->items()) {
        // Only accepted entries are counted, so malformed ones do not use up the limit.
        if (taken == PAUComponents::kMaxComponentsPerBundle) {
            Log::error("unit bundle %s declares more than %zu components; the rest are left out", bundle.c_str(),
                       PAUComponents::kMaxComponentsPerBundle);
            break;
        }
        if (!entry.isDict())
            continue;
        PAUComponent c;
        // All three codes are required, since they are what lookups match on; an entry lacking one
        // is dropped and the rest of the list is still read.
        if (!unitBundleCode(entry.find("type"), c.desc.type) || !unitBundleCode(entry.find("subtype"), c.desc.subType) ||
            !unitBundleCode(entry.find("manufacturer"), c.desc.manufacturer))
            continue;
        const PPlistNode* name = entry.find("name");
        if (name && name->type() == PPlistNode::Type::String)
            c.name = name->textValue().substr(0, PAUComponents::kMaxNameBytes);
        const PPlistNode* version = entry.find("version");
        // The range is checked before narrowing: 4294967296 would otherwise wrap to 0. hasVersion
        // tells a declared 0 from no usable version.
        if (version && version->type() == PPlistNode::Type::Integer && version->integerValue() >= 0 &&
            version->integerValue() <= 0xFFFFFFFFll) {
            c.version = static_cast<uint32_t>(version->integerValue());
            c.hasVersion = true;
        }
        const PPlistNode* symbol = entry.find("factoryFunction");
        if (symbol && symbol->type() == PPlistNode::Type::String)
            c.factorySymbol = symbol->textValue();
        c.bundle = bundle;
        c.library = library;
        out.push_back(std::move(c));
        ++taken;
    }
}

namespace {

// Zero is a wildcard only in the wanted description; a zero code in a component matches only a
// zero or wildcard request.
bool unitBundleMatches(const au::PAUComponentDesc& want, const au::PAUComponentDesc& have)
{
    return (want.type == 0 || want.type == have.type) && (want.subType == 0 || want.subType == have.subType) &&
           (want.manufacturer == 0 || want.manufacturer == have.manufacturer);
}

} // namespace

PAUComponents& PAUComponents::instance()
{
    static PAUComponents components;
    return components;
}

PAUComponents::PAUComponents() : folders_(defaultFolders()) {}

std::vector<std::string> PAUComponents::libraryFolders()
{
    std::string data;
    // A variable that is set but empty counts as unset. With HOME=/home/user and no XDG_DATA_HOME,
    // data is /home/user/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        data = std::string(home) + "/.local/share";
    std::vector<std::string> libraries;
    // The user entry stays in the list as an empty string when no home is known, so the positions
    // of the other libraries do not shift. defaultFolders leaves the empty one out.
    libraries.push_back(data.empty() ? std::string() : data + "/Tarvik/Library");
    libraries.push_back("/usr/local/share/tarvik/Library");
    libraries.push_back("/usr/share/tarvik/Library");
    return libraries;
}

std::vector<std::string> PAUComponents::defaultFolders()
{
    std::vector<std::string> folders;
    for (const std::string& library : libraryFolders())
        if (!library.empty())
            folders.push_back(library + "/Audio/Plug-Ins/Components");
    const std::string own = PBundleCode::mainResource("Components");
    if (!own.empty())
        folders.push_back(own);
    return folders;
}

void PAUComponents::setFolders(std::vector<std::string> folders)
{
    std::lock_guard<std::mutex> guard(lock_);
    folders_ = std::move(folders);
    scanned_ = false;
}

void PAUComponents::rescan()
{
    std::lock_guard<std::mutex> guard(lock_);
    scanned_ = false;
}

// Appends to out without clearing it, which lets scanLocked collect several folders in one list.
void PAUComponents::readFolder(const std::string& folder, std::vector<PAUComponent>& out)
{
    for (const std::string& name : unitBundleFolderEntries(folder)) {
        const std::string path = folder + "/" + name;
        if (unitBundleEndsWith(name, ".component") && unitBundleIsFolder(path))
            readBundle(path, out);
    }
}

// The caller must hold lock_. The mutex is not recursive, so locking it again here would be an
// error.
void PAUComponents::scanLocked()
{
    if (scanned_)
        return;
    // A scan that finds nothing also counts as done, so empty folders are not read again on every
    // lookup.
    scanned_ = true;
    current_.clear();
    std::vector<PAUComponent> found;
    for (const std::string& folder : folders_)
        readFolder(folder, found);
    for (PAUComponent& c : found) {
        // push_back on a deque does not move existing elements, so the pointers in current_ and
        // those already handed out stay valid. Nothing is erased from all_, so every rescan adds
        // fresh records even for unchanged bundles.
        all_.push_back(std::move(c));
        current_.push_back(&all_.back());
    }
}

// To list all matches, start with null and pass each result back in. If A and C of A, B, C match,
// the calls return A, then C, then null.
const PAUComponent* PAUComponents::findNext(const PAUComponent* after, const au::PAUComponentDesc& desc)
{
    std::lock_guard<std::mutex> guard(lock_);
    scanLocked();
    auto it = current_.begin();
    if (after) {
        // The search is by address, not content. A record from before a rescan can still be read
        // but is no longer in current_, so continuing from it returns null.
        it = std::find(current_.begin(), current_.end(), after);
        if (it == current_.end())
            return nullptr;
        ++it;
    }
    for (; it != current_.end(); ++it)
        if (unitBundleMatches(desc, (*it)->desc))
            return *it;
    return nullptr;
}

size_t PAUComponents::count()
{
    std::lock_guard<std::mutex> guard(lock_);
    // Counting may itself trigger the scan, and includes only the latest one, not older records
    // kept in all_.
    scanLocked();
    return current_.size();
}

} // namespace tarvik
