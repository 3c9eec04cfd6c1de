// Finding, walking, reading and writing a unit's preset files.
#include "hosts/au/AUPresetFiles.h"
#include "platform/au/PAUComponents.h"
#include "platform/au/PAUEventListener.h"
#include "platform/au/PAUUnit.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <strings.h>
#include <utility>

namespace tarvik {

using namespace au;

namespace {

bool hasPresetExtension(const std::string& name)
{
    static constexpr char kExtension[] = ".aupreset";
    constexpr size_t n = sizeof kExtension - 1;
    // The name must be longer than the extension, so a file called just ".aupreset" does not
    // count. The strict test also keeps the pointer arithmetic inside the string. Case is ignored.
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, kExtension) == 0;
}

std::string lastComponentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int64_t presetCode(const PPlistNode& preset, const char* key, bool& present)
{
    const PPlistNode* value = preset.find(key);
    // A key that is missing and one that holds something other than an integer look the same to
    // the caller: present is false and the result is 0.
    present = value && value->type() == PPlistNode::Type::Integer;
    return present ? value->integerValue() : 0;
}

// The listing rule: a dictionary of version 0 whose subtype and maker are
// the unit's (its type is not compared).
bool presetFitsUnit(const PPlistNode& preset, const PAUComponent& component)
{
    if (!preset.isDict())
        return false;
    bool hasVersion = false, hasType = false, hasSubType = false, hasMaker = false;
    const int64_t version = presetCode(preset, "version", hasVersion);
    const int64_t type = presetCode(preset, "type", hasType);
    const int64_t subType = presetCode(preset, "subtype", hasSubType);
    const int64_t maker = presetCode(preset, "manufacturer", hasMaker);
    // Type and subtype need no test of their flags, because a missing one reads as 0 and is
    // refused here. Version does need its flag: 0 is the accepted value, and only the flag tells
    // it from a missing key.
    if (!hasVersion || version != 0 || type == 0 || subType == 0 || !hasMaker || maker == 0)
        return false;
    // Codes are stored as SInt32: compare their 32 bits.
    return static_cast<uint32_t>(subType) == component.desc.subType &&
           static_cast<uint32_t>(maker) == component.desc.manufacturer;
}

// State shared by the whole recursion. The set holds just the folders on the path from the root to
// the current one, while the file count runs over the entire tree.
struct FolderWalk {
    const PAUComponent* component = nullptr;
    std::set<std::pair<dev_t, ino_t>> visiting;
    size_t files = 0;
};

void scanPresetFolder(const std::string& folder, AUPresetNode& node, FolderWalk& walk, int depth)
{
    struct stat self{};
    // The root has depth 0, so folders down to kMaxFolderDepth levels below it are still listed.
    // stat follows links, so a link to a folder is walked like a folder.
    if (depth > aupreset::kMaxFolderDepth || stat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode))
        return;
    // A link back to a folder being walked would loop.
    const auto key = std::make_pair(self.st_dev, self.st_ino);
    // Device and inode identify the folder whatever path led to it. This return must not erase the
    // key, since it belongs to the outer call that is still walking the folder.
    if (!walk.visiting.insert(key).second)
        return;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            // Once the limit is reached, each enclosing call stops here as well, so the whole walk
            // ends with what it has found.
            if (walk.files >= aupreset::kMaxFiles)
                break;
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + "/" + name;
            struct stat info{};
            if (stat(path.c_str(), &info) != 0)
                continue;
            if (S_ISDIR(info.st_mode)) {
                AUPresetNode child{path, true, {}};
                scanPresetFolder(path, child, walk, depth + 1);
                // The child is walked before it is attached, so a folder with no fitting preset at
                // any depth leaves no empty branch in the tree.
                if (!child.children.empty())
                    node.children.push_back(std::move(child));
            } else if (S_ISREG(info.st_mode) && hasPresetExtension(name)) {
                PPlistNode preset;
                // The extension alone is not enough: the file is read and parsed, and its codes
                // are compared with the unit's, before it is listed.
                if (readAUPresetFile(path, preset) && presetFitsUnit(preset, *walk.component)) {
                    node.children.push_back({path, false, {}});
                    ++walk.files;
                }
            }
        }
        closedir(dir);
    }
    // Removing the key on the way out means that only ancestors are barred. A folder reached
    // through two separate links is listed under both.
    walk.visiting.erase(key);
}

} // namespace

int32_t PgetAUNames(const PAUComponent* component, std::string* unitName, std::string* makerName)
{
    if (!component || (!unitName && !makerName))
        return aupreset::kNoUnit;
    // An unnamed component counts as success but leaves both strings untouched, so a caller has to
    // check for empty results itself, as PfindAUPresetFolder does.
    if (component->name.empty())
        return kNoErr;
    // The cut to 255 bytes comes before the search, so a colon further on is not found and gives
    // kNoColon.
    const std::string name = component->name.substr(0, 255);
    const size_t colon = name.find(':');
    if (colon == std::string::npos)
        return aupreset::kNoColon;
    size_t start = colon + 1;
    // Splits at the first colon, with or without a blank after it: "Maker:  Unit" gives "Maker"
    // and "Unit". Only white space after the colon is dropped.
    while (start < name.size() && (name[start] == ' ' || name[start] == '\t' || name[start] == '\n' ||
                                   name[start] == '\r' || name[start] == '\v' || name[start] == '\f'))
        ++start;
    if (makerName)
        *makerName = name.substr(0, colon);
    if (unitName)
        *unitName = name.substr(start);
    return kNoErr;
}

int32_t PfindAUPresetFolder(const PAUComponent* component, int16_t domain, bool create, std::string& folder)
{
    if (!component)
        return aupreset::kNoUnit;
    const std::vector<std::string> libraries = PAUComponents::libraryFolders();
    // Picks the index into the library folders: 1 for local, 2 for network and 0 for every other
    // domain value, the user's included.
    const size_t which = domain == aupreset::kDomainLocal ? 1 : domain == aupreset::kDomainNetwork ? 2 : 0;
    if (which >= libraries.size() || libraries[which].empty() || libraries[which].size() > 1023)
        return aupreset::kNoLibrary;
    std::string unitName, makerName;
    if (const int32_t status = PgetAUNames(component, &unitName, &makerName); status != kNoErr)
        return status;
    if (unitName.size() > aupreset::kMaxNameBytes || makerName.size() > aupreset::kMaxNameBytes)
        return create ? aupreset::kNameTooLongCreating : aupreset::kNameTooLong;
    // Each name is one folder: no separator, no step up or sideways.
    for (const std::string* n : {&unitName, &makerName})
        if (n->empty() || n->find('/') != std::string::npos || *n == "." || *n == ".." ||
            n->find('\0') != std::string::npos)
            return aupreset::kNoFolderPath;
    const std::string path = libraries[which] + "/Audio/Presets/" + makerName + "/" + unitName;
    // Set before any folder is made, so it holds the path even when creation fails below. A caller
    // that creates must look at the status before using it.
    folder = path;
    if (!create)
        return kNoErr;
    std::string partial;
    size_t at = 0;
    // Creates the path one level at a time, since mkdir makes only the last one. For "/a/b" the
    // search from index 1 gives "/a", then finds no further slash, which makes substr return the
    // whole "/a/b" and ends the loop.
    while (at != std::string::npos) {
        const size_t next = path.find('/', at + 1);
        partial = path.substr(0, next);
        if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return aupreset::kCannotCreate;
        at = next;
    }
    struct stat info{};
    // mkdir reports EEXIST for a plain file of that name too, so the finished path is checked to
    // be a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? kNoErr : aupreset::kCannotCreate;
}

void PscanAUPresetFolder(const std::string& folder, AUPresetNode& node, const PAUComponent* component)
{
    if (!component || folder.empty())
        return;
    FolderWalk walk;
    walk.component = component;
    scanPresetFolder(folder, node, walk, 0);
}

int PcompareAUPresetNodes(const AUPresetNode& a, const AUPresetNode& b)
{
    const int order = strcasecmp(lastComponentOf(a.path).c_str(), lastComponentOf(b.path).c_str());
    // strcasecmp promises only the sign of its result; callers get exactly -1, 0 or 1.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void PsortAUPresetTree(AUPresetNode& node)
{
    // Folders and files are sorted together by their last path component. Names that differ only
    // in case compare equal and keep the order in which the folder listed them.
    std::stable_sort(node.children.begin(), node.children.end(),
                     [](const AUPresetNode& a, const AUPresetNode& b) { return PcompareAUPresetNodes(a, b) < 0; });
    for (AUPresetNode& child : node.children)
        PsortAUPresetTree(child);
}

std::unique_ptr<AUPresetNode> PmakeAUPresetTree(const PAUComponent* component, int16_t domain)
{
    std::string folder;
    // Looks the folder up without creating it, so browsing presets leaves no empty folders behind.
    // Null stands for a failed lookup as well as for a tree without presets.
    if (!component || PfindAUPresetFolder(component, domain, false, folder) != kNoErr)
        return nullptr;
    auto root = std::make_unique<AUPresetNode>();
    root->path = folder;
    root->folder = true;
    PscanAUPresetFolder(folder, *root, component);
    PsortAUPresetTree(*root);
    if (root->children.empty())
        return nullptr;
    return root;
}

// Appends files depth first in the order of the children, so a sorted tree gives the same order as
// its display from top to bottom. The files already in the list stay.
void flattenAUPresetTree(const AUPresetNode& node, std::vector<std::string>& files)
{
    for (const AUPresetNode& child : node.children) {
        if (child.folder)
            flattenAUPresetTree(child, files);
        else
            files.push_back(child.path);
    }
}

bool readAUPresetFile(const std::string& path, PPlistNode& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // One byte more than the limit is asked for: getting it proves the file too large without a
    // separate size query. A shorter file ends the read early and sets the fail bit, so gcount and
    // bad() decide, not the stream's state as a whole.
    std::string text(aupreset::kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got > aupreset::kMaxFileBytes || in.bad())
        return false;
    text.resize(got);
    std::string why;
    return PPlistNode::parse(text, out, why);
}

int32_t PrestoreAUPresetFile(PAUUnit* unit, const std::string& path)
{
    if (!unit || path.empty())
        return aupreset::kNoUnit;
    // Opened once just to tell a file that cannot be opened, reported by its system error number
    // where there is one, from a file whose contents do not parse, reported as kBadData.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
        const int error = errno;
        return error != 0 ? error : aupreset::kBadData;
    }
    probe.close();
    PPlistNode preset;
    if (!readAUPresetFile(path, preset))
        return aupreset::kBadData;
    // The unit receives the parsed preset written out again as XML, not the bytes of the file.
    if (const int32_t status = unit->setBytes(kPropertyClassInfo, kScopeGlobal, 0, preset.toXml()); status != kNoErr)
        return status;
    // Replacing the class info can change any parameter, so after success one wildcard notice goes
    // out for each of the three scopes, on element 0.
    for (uint32_t scope : {kScopeGlobal, kScopeInput, kScopeOutput})
        PAUEvents::parameterChanged(nullptr, nullptr, {unit, kAnyParameter, scope, 0}, 0.0f);
    return kNoErr;
}

int32_t CustomRestoreAUPresetFile(PAUUnit* unit, const PAUComponent* component, const AUPresetPanel& panel)
{
    if (!unit)
        return aupreset::kNoUnit;
    std::string folder;
    int32_t status = PfindAUPresetFolder(component, aupreset::kDomainUser, true, folder);
    // A folder that cannot be found or made does not stop the restore: the panel is still asked,
    // with an empty folder to start from.
    if (status != kNoErr)
        folder.clear();
    std::string chosen;
    // If no panel is given or no file is chosen, the status of the folder lookup is returned.
    // Otherwise the result of the restore replaces it.
    if (panel && panel(folder, chosen) && !chosen.empty())
        status = PrestoreAUPresetFile(unit, chosen);
    return status;
}

int32_t writeAUPresetFile(const std::string& path, const PPlistNode& preset)
{
    const std::string xml = preset.toXml();
    // A short name beside the target: a target name near the file system's
    // limit leaves no room for a suffix.
    const size_t slash = path.find_last_of('/');
    // The temporary file must share the target's folder because rename cannot cross file systems.
    // The rename replaces the target in one step, so a reader sees either the old preset or the
    // complete new one.
    std::string temporary = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) +
                            "/.aupreset-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return errno != 0 ? errno : aupreset::kWriteFailed;
    // mkstemp creates the file readable by its owner alone; the preset should be readable by
    // others too.
    fchmod(fd, 0644);
    size_t done = 0;
    int error = 0;
    while (done < xml.size()) {
        // write may take fewer bytes than offered, so the loop goes on from what was accepted. A
        // call interrupted by a signal is simply repeated.
        const ssize_t n = write(fd, xml.data() + done, xml.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = errno != 0 ? errno : aupreset::kWriteFailed;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The contents are flushed before the rename, so the final name is not given to data that is
    // still waiting to be written.
    if (error == 0 && fsync(fd) != 0)
        error = errno != 0 ? errno : aupreset::kWriteFailed;
    // The descriptor is closed after a failure too, and the first error is the one kept.
    if (close(fd) != 0 && error == 0)
        error = errno != 0 ? errno : aupreset::kWriteFailed;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno != 0 ? errno : aupreset::kWriteFailed;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}

std::string presetFileNameOf(const std::string& presetName)
{
    static constexpr size_t kExtensionBytes = 9;
    std::string stem = presetName, extension = ".aupreset";
    // An extension already present is kept as spelt: "Lead.AUPRESET" stays the same instead of
    // gaining a second one.
    if (hasPresetExtension(stem)) {
        extension = stem.substr(stem.size() - kExtensionBytes);
        stem.resize(stem.size() - kExtensionBytes);
    }
    // The whole name keeps to 248 characters and to the file system's 255
    // bytes, so a long preset name still lands as a file.
    const size_t maxChars = aupreset::kMaxFileNameChars - kExtensionBytes;
    const size_t maxBytes = 255 - kExtensionBytes;
    size_t bytes = 0, chars = 0;
    while (bytes < stem.size() && chars < maxChars) {
        // Steps over one whole UTF-8 character, whose following bytes all have the form 10xxxxxx,
        // so the cut never splits one. With 200 characters of three bytes each, the byte limit of
        // 246 stops the loop after 82, and the extension brings the name to exactly 255 bytes.
        size_t next = bytes + 1;
        while (next < stem.size() && (static_cast<unsigned char>(stem[next]) & 0xC0) == 0x80)
            ++next;
        if (next > maxBytes)
            break;
        bytes = next;
        ++chars;
    }
    return stem.substr(0, bytes) + extension;
}

} // namespace tarvik
