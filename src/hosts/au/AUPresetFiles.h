#pragma once
#include "platform/bundle/PPlistNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

struct PAUComponent;
class PAUUnit;

// The ".aupreset" files of a unit: property lists holding the unit's class
// information with its "name" set, kept in
// "<Library>/Audio/Presets/<maker>/<unit>" of the user, local and network
// libraries. Statuses are 0 on success or one of the codes below.
//
// Threads: any non-real-time thread; no state of their own.
namespace aupreset {
constexpr int32_t kNoUnit = -50;
constexpr int32_t kNoColon = -2070;
constexpr int32_t kBadData = -4960;
constexpr int32_t kNoLibrary = 123;
constexpr int32_t kNoFolderPath = 124;
constexpr int32_t kNameTooLong = 125;
constexpr int32_t kCannotCreate = 127;
constexpr int32_t kNameTooLongCreating = 129;
constexpr int32_t kWriteFailed = -10;

constexpr int16_t kDomainLocal = -32765;
constexpr int16_t kDomainNetwork = -32764;
constexpr int16_t kDomainUser = -32763;

// Bytes of UTF-8 a maker or unit name may take in a folder name.
constexpr size_t kMaxNameBytes = 78;
// Characters of a preset file name, its extension included.
constexpr size_t kMaxFileNameChars = 248;
constexpr size_t kMaxFileBytes = 4u << 20;
constexpr int kMaxFolderDepth = 8;
constexpr size_t kMaxFiles = 16384;
} // namespace aupreset

// One node of a unit's preset tree: the folder itself (root), a subfolder
// or a preset file. Children are sorted by last path component ignoring case.
struct AUPresetNode {
    std::string path;
    bool folder = false;
    std::vector<AUPresetNode> children;
};

// "Maker:  Unit" -> maker "Maker", unit "Unit" (leading blanks skipped).
int32_t PgetAUNames(const PAUComponent* component, std::string* unitName, std::string* makerName);
// The unit's preset folder of a domain (no trailing "/"); made with every
// missing folder above it when create is set.
int32_t PfindAUPresetFolder(const PAUComponent* component, int16_t domain, bool create, std::string& folder);
// The preset files of a domain that fit the unit, or null when none do. The
// walk is bounded in depth and count, never enters a folder twice (links)
// and skips files it cannot read.
std::unique_ptr<AUPresetNode> PmakeAUPresetTree(const PAUComponent* component, int16_t domain);
void PscanAUPresetFolder(const std::string& folder, AUPresetNode& node, const PAUComponent* component);
void PsortAUPresetTree(AUPresetNode& node);
int PcompareAUPresetNodes(const AUPresetNode& a, const AUPresetNode& b);
// The files of a tree, depth first in tree order.
void flattenAUPresetTree(const AUPresetNode& node, std::vector<std::string>& files);
// Reads one preset file (bounded) as a property list.
bool readAUPresetFile(const std::string& path, PPlistNode& out);
// Hands a preset file's state to the unit; 0, the read's errno, kBadData or
// the unit's status.
int32_t PrestoreAUPresetFile(PAUUnit* unit, const std::string& path);
// The load panel's run: given the folder to start in (empty for none), true
// and the chosen file when the user confirmed. Runs modally on the GUI thread.
using AUPresetPanel = std::function<bool(const std::string& startFolder, std::string& chosen)>;
// Loads a file the user picks in the panel, which starts in the user preset
// folder (made when missing): the folder lookup's status when cancelled,
// PrestoreAUPresetFile's otherwise.
int32_t CustomRestoreAUPresetFile(PAUUnit* unit, const PAUComponent* component, const AUPresetPanel& panel);
// Writes a preset beside its target and renames it into place; 0 or the
// errno of the failed step (kWriteFailed when there is none).
int32_t writeAUPresetFile(const std::string& path, const PPlistNode& preset);
// The file name of a preset name: ".aupreset" appended unless it ends so
// already (any case), the name before it cut so the whole stays within 248
// characters and 255 bytes.
std::string presetFileNameOf(const std::string& presetName);

} // namespace tarvik
