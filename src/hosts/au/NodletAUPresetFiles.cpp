// Saving the unit's state into preset files (after the window's save panel,
// or by name from the "AU_SavePreset" command), the impulse file of the
// impulse-response unit, and the module's OSC methods for both.
#include "hosts/au/AUPresetFiles.h"
#include "hosts/au/NodletAU.h"
#include "osc/server/OSCPathPolicy.h"
#include "util/Log.h"

#include <strings.h>

namespace tarvik {

using namespace au;

namespace {

// Takes the text after the last slash and cuts it at its last dot, so "/a/b/Warm.pad.aupreset"
// gives "Warm.pad". A dot in first place is kept, because cutting there would leave no name at
// all.
std::string presetNameOfPath(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Moves the entry of key `from` to key `to`, the keys to .. from-1 up by one.
template <class Map>
void moveKeyDown(Map& table, int32_t from, int32_t to)
{
    // The result is built in a second map because renaming keys in place would run into entries
    // not yet moved. With from 5 and to 2, key 5 becomes 2 while 2, 3 and 4 become 3, 4 and 5.
    // Keys outside that range stay, and two entries never meet on one key as long as to is not
    // above from.
    Map moved;
    for (auto& [key, value] : table) {
        int32_t k = key;
        if (key == from)
            k = to;
        else if (key >= to && key < from)
            k = key + 1;
        moved.emplace(k, std::move(value));
    }
    table = std::move(moved);
}

// Does the same renumbering for tables that hold the list position as their value. The keys are
// names and don't change, so this can be done in place.
template <class Map>
void moveValueDown(Map& table, int32_t from, int32_t to)
{
    for (auto& [key, value] : table) {
        // Testing for from first and using else keeps an entry from being changed twice: one just
        // set to to would otherwise be counted up again.
        if (value == from)
            value = to;
        else if (value >= to && value < from)
            ++value;
    }
}

} // namespace

// Asks the unit for its whole state as XML and parses it into out. The result is kNoUnit without a
// unit, the unit's own status when the read fails, and kBadData for text under 8 bytes or text
// that doesn't parse. Use out only after kNoErr.
int32_t NodletAU::readClassInfo(PPlistNode& out)
{
    if (!unit)
        return aupreset::kNoUnit;
    std::string xml;
    if (const int32_t status = unit->getBytes(kPropertyClassInfo, kScopeGlobal, 0, xml); status != kNoErr)
        return status;
    std::string why;
    if (xml.size() < 8 || !PPlistNode::parse(xml, out, why))
        return aupreset::kBadData;
    return kNoErr;
}

// Each step runs only if the one before gave kNoErr, and the list is touched last. A false result
// therefore doesn't prove that no file was written: the name lookup after the write can fail too.
bool NodletAU::savePresetFile(const std::string& path)
{
    int32_t status = kNoErr;
    PPlistNode preset;
    if (path.empty())
        return false;
    status = readClassInfo(preset);
    if (status == kNoErr) {
        // The name goes into the file because addPresetFile reads it back as the stored name, by
        // which findPresetIndex can find the entry. State that is not a dictionary is written
        // unchanged.
        if (preset.isDict())
            preset.set("name", PPlistNode::text(presetNameOfPath(path)));
        status = writeAUPresetFile(path, preset);
        // A unit whose names give no folder has its file, but no place in
        // the list.
        std::string unitName;
        if (status == kNoErr)
            status = PgetAUNames(component, &unitName, nullptr);
    }
    if (status != kNoErr) {
        Log::error("Error with SaveAUStateToPresetFile: %d", status);
        return false;
    }
    enterSavedPreset(path);
    return true;
}

void NodletAU::enterSavedPreset(const std::string& path)
{
    // A file saved over one already listed keeps its entry.
    for (const auto& [index, listed] : presetFilePaths)
        if (listed == path) {
            if (Parameter* p = getParameter(ParamPresetNumber)) {
                // -2 stands for a preset file. Leaving -1 here would make the next
                // presetNumberChanged take this file's state for the "User" state.
                currentPresetNumber = -2;
                p->setValue(static_cast<int>(index));
                refreshWindow(ParamPresetNumber);
                if (window_)
                    window_->queueParameterChange(ParamPresetNumber);
                fireParameterUpdate(p, false);
            }
            return;
        }
    // Must come before addPresetFile, which strips this prefix from the path to get the menu path.
    if (std::string folder; PfindAUPresetFolder(component, aupreset::kDomainUser, false, folder) == kNoErr)
        presetFolder = folder + "/";
    addPresetFile(path);
    // addPresetFile has appended the file behind "User", so "User" is now at n - 2 and the file at
    // n - 1. The rest of this method moves the file to its sorted place and "User" back to the
    // end.
    const int32_t n = static_cast<int32_t>(presetIndexToNumber.size());
    Parameter* p = getParameter(ParamPresetNumber);
    if (!p || n < 2)
        return;
    const std::string display = presetNameOfPath(path);
    std::vector<std::string> choices = p->getChoices();
    const int32_t k = static_cast<int32_t>(choices.size());
    if (k < 1)
        return;
    // Without a better place the file goes directly before "User", which is the last choice.
    int32_t u = k - 1;
    // Looks only at the file entries, past the factory presets and short of "User", ignoring case.
    // With 4 factory presets, then "Bass", "Lead" and "User", saving "Drone" gives u = 5; "Lead"
    // moves from 5 to 6 and "User" from 6 to 7.
    for (int32_t i = static_cast<int32_t>(std::max<int64_t>(factoryPresetCount, 0)); i < k - 1; ++i)
        if (strcasecmp(display.c_str(), choices[size_t(i)].c_str()) <= 0) {
            u = i;
            break;
        }
    choices.insert(choices.begin() + u, display);
    p->clearChoices();
    p->addChoices(choices);
    p->setMax(static_cast<double>(choices.size() - 1));
    // The numbers need no shifting, since all files share -2: only the old place of "User" becomes
    // a file and the last place becomes "User".
    presetIndexToNumber[n - 2] = -2;
    presetIndexToNumber[n - 1] = -1;
    // These five tables must all be moved with the same n - 1 and u as the choices, or a position
    // would lead to another preset's path or name.
    moveKeyDown(presetFilePaths, n - 1, u);
    moveKeyDown(presetFileNames, n - 1, u);
    moveKeyDown(presetMenuPaths, n - 1, u);
    moveValueDown(presetIndexByFileName, n - 1, u);
    moveValueDown(presetIndexByStoredName, n - 1, u);
    presetNumberToIndex[-1] = n - 1;
    currentPresetNumber = -2;
    if (window_)
        window_->presetsChanged(presetMenuPaths);
    p->setValue(static_cast<int>(u));
    refreshWindow(ParamPresetNumber);
    if (window_)
        window_->queueParameterChange(ParamPresetNumber);
    fireParameterUpdate(p, false);
}

// Saves the state without entering the file in the list, unlike savePresetFile. The result is
// handed on by executeCommand: an empty or refused name and unreadable state also count as dealt
// with, and only a failed write gives false.
bool NodletAU::savePresetByName(const std::string& name)
{
    if (name.empty())
        return true;
    // The name becomes one part of a path. A slash would lead to another folder, "." and ".." name
    // folders themselves, and a zero byte would end the path early in C calls.
    if (name.find('/') != std::string::npos || name == "." || name == ".." || name.find('\0') != std::string::npos) {
        Log::error("%s refused the preset name \"%s\"", getInstanceName().c_str(), name.c_str());
        return true;
    }
    PPlistNode preset;
    if (readClassInfo(preset) != kNoErr)
        return true;
    if (preset.isDict())
        preset.set("name", PPlistNode::text(name));
    std::string folder;
    if (PfindAUPresetFolder(component, aupreset::kDomainUser, true, folder) != kNoErr)
        return true;
    const std::string path = folder + "/" + presetFileNameOf(name);
    if (const int32_t status = writeAUPresetFile(path, preset); status != kNoErr) {
        Log::error("%s could not write the preset file %s: %d", getInstanceName().c_str(), path.c_str(), status);
        return false;
    }
    return true;
}

void NodletAU::setImpulseFile(const std::string& path)
{
    if (!unit || path.empty())
        return;
    // The unit takes the path as a file URL and as text.
    const std::string url = "file://" + path;
    unit->setProperty(kPropertyImpulseFileURL, kScopeGlobal, 0, url.data(), static_cast<uint32_t>(url.size()));
    unit->setProperty(kPropertyImpulseFilePath, kScopeGlobal, 0, path.data(), static_cast<uint32_t>(path.size()));
}

void NodletAU::getOSCMethods(std::vector<std::string>& methods)
{
    Nodlet::getOSCMethods(methods);
    methods.push_back("aupreset_save");
    // The same isSIR2 test stands in getOSCMethodHelp, oscMessage and executeCommand; the four
    // must agree, or a listed method would have no effect.
    if (isSIR2)
        methods.push_back("impulse_set");
}

bool NodletAU::getOSCMethodHelp(const std::string& method, std::string& help)
{
    // The base class answers first, so its help wins for a method name known to both.
    if (Nodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == "aupreset_save") {
        help = "Save an aupreset file (preset name only):\n [string]";
        return true;
    }
    if (isSIR2 && method == "impulse_set") {
        help = "Set SIR2 impulse file:\n [string]";
        return true;
    }
    return false;
}

// Only checks the message and queues a command; the saving or setting itself happens later, when
// executeCommand receives that command. Methods not handled here go to the base class.
void NodletAU::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    const bool save = method == "aupreset_save";
    const bool impulse = isSIR2 && method == "impulse_set";
    if (method.empty() || (!save && !impulse)) {
        Nodlet::oscMessage(address, args);
        return;
    }
    // Exactly one string is accepted; any other arguments drop the message without a log entry.
    if (args.size() != 1 || args[0].type != OSCArgument::String)
        return;
    const std::string text = args[0].stringValue.substr(0, 255);
    if (save) {
        // The name is not checked here: savePresetByName refuses names with slashes when the
        // command runs.
        queueCommand(kSavePresetCommand, text);
        return;
    }
    // Any sender can name a path: only the user's document and media
    // folders are reachable.
    std::string resolved;
    // A resolved path over 255 bytes is refused rather than cut, since a cut path would name a
    // different file.
    if (!OSCPathPolicy::confine(text, resolved) || resolved.size() > 255) {
        Log::error("%s refused the impulse file \"%s\": outside the document and media folders",
                   getInstanceName().c_str(), text.c_str());
        return;
    }
    // Queues the resolved path and not the text received, so the path that passed the check is the
    // one used.
    queueCommand(kImpulseSetCommand, resolved);
}

} // namespace tarvik
