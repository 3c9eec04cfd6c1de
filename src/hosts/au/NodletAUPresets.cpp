// The preset list of "Preset Number": the unit's factory presets, its preset
// files and the "User" slot for its own current state.
#include "hosts/au/AUInfo.h"
#include "hosts/au/AUPresetFiles.h"
#include "hosts/au/NodletAU.h"
#include "platform/au/PAUComponents.h"
#include "util/Log.h"

#include <algorithm>
#include <charconv>
#include <strings.h>

namespace tarvik {

using namespace au;

namespace {

// Copies the text only if it is 7-bit ASCII throughout and at most 511 bytes long. On null, longer
// or other text it returns false and leaves out untouched, which adoptLoadedPresetName relies on
// to keep its default name.
bool presetAsciiName(const char* text, std::string& out)
{
    if (!text)
        return false;
    const size_t n = strnlen(text, 512);
    if (n == 512)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) > 0x7F)
            return false;
    out.assign(text, n);
    return true;
}

} // namespace

// Builds the list in a fixed order: factory presets, files, then "User". With 3 factory presets
// and 2 files, "User" is at index 5. Each index maps to a number: the unit's own for a factory
// preset, -2 for any file, -1 for "User". The unit must exist, as it is used without a test.
void NodletAU::readPresets()
{
    std::vector<std::string> names;
    int32_t current = 0;
    std::string bytes;
    std::vector<PAUPreset> factory;
    uint32_t size = 0;
    bool haveFactory = unit->getPropertyInfo(kPropertyFactoryPresets, kScopeGlobal, 0, &size, nullptr) == kNoErr;
    if (haveFactory) {
        const size_t count = std::min<size_t>(size / sizeof(PAUPreset), kMaxPresets);
        // The buffer has room for everything the unit announced, even beyond kMaxPresets, so the
        // unit can write its full array; the limit is applied afterwards.
        factory.resize(size / sizeof(PAUPreset));
        uint32_t read = static_cast<uint32_t>(factory.size() * sizeof(PAUPreset));
        haveFactory = unit->getProperty(kPropertyFactoryPresets, kScopeGlobal, 0, factory.data(), &read) == kNoErr;
        // The unit may deliver less than it announced, so the byte count it returned also limits
        // the entries.
        factory.resize(std::min<size_t>(count, read / sizeof(PAUPreset)));
    }
    if (!haveFactory) {
        loadPresetFiles();
        if (!presetIndexToNumber.empty()) {
            Log::info("%s no factory but files: %zu", getInstanceName().c_str(), presetIndexToNumber.size());
            for (const auto& [index, name] : presetFileNames)
                names.push_back(name);
        }
        // This is the index "User" gets further down, so a unit without factory presets starts on
        // its own state.
        current = static_cast<int32_t>(presetIndexToNumber.size());
    } else {
        int32_t j = 0;
        for (const PAUPreset& p : factory) {
            std::string name;
            // A skipped preset uses up no index. j thus stays equal to the position in names,
            // though not always to the position in the unit's array.
            if (!presetAsciiName(p.presetName, name))
                continue;
            presetIndexToNumber[j] = p.presetNumber;
            presetNumberToIndex[p.presetNumber] = j;
            presetNumberToName[p.presetNumber] = name;
            presetMenuPaths[j] = name;
            names.push_back(name);
            ++j;
        }
        Log::info("%s factory: %d", getInstanceName().c_str(), j);
        // enterSavedPreset starts its search for a sorted place at this count, which keeps saved
        // files behind the factory presets.
        factoryPresetCount = j;
        loadPresetFiles();
        if (presetIndexToNumber.size() > static_cast<size_t>(j)) {
            Log::info("%s +files: %zu", getInstanceName().c_str(), presetIndexToNumber.size());
            for (const auto& [index, name] : presetFileNames)
                names.push_back(name);
        }
    }
    // "User" must be the last entry, because enterSavedPreset finds it by its distance from the
    // end.
    const int32_t user = static_cast<int32_t>(presetIndexToNumber.size());
    presetIndexToNumber[user] = -1;
    presetNumberToIndex[-1] = user;
    presetNumberToName[-1] = "User";
    presetMenuPaths[user] = "User";
    names.push_back("User");
    if (haveFactory) {
        PAUPreset present;
        uint32_t presentSize = sizeof present;
        int32_t result = unit->getProperty(kPropertyPresentPreset, kScopeGlobal, 0, &present, &presentSize);
        // A unit that doesn't know the present-preset property is asked through the current-preset
        // one. The flag makes presetNumberChanged write to that same property and lets
        // presetReported accept its notifications.
        if (result == kErrInvalidProperty) {
            usesCurrentPreset = true;
            Log::info("%s uses kAudioUnitProperty_CurrentPreset", getInstanceName().c_str());
            presentSize = sizeof present;
            result = unit->getProperty(kPropertyCurrentPreset, kScopeGlobal, 0, &present, &presentSize);
        }
        current = 0;
        if (result == kNoErr) {
            const auto it = presetNumberToIndex.find(present.presetNumber);
            // A preset number that isn't in the list shows the first entry, while
            // currentPresetNumber still keeps what the unit reported.
            current = it == presetNumberToIndex.end() ? 0 : it->second;
            currentPresetNumber = present.presetNumber;
        }
    } else {
        currentPresetNumber = -1;
    }
    if (Parameter* p = getParameter(ParamPresetNumber)) {
        p->setVisible(true);
        p->setRemote(true);
        p->clearChoices();
        p->addChoices(names);
        // names holds at least "User", so the subtraction can't wrap below zero.
        p->setMax(static_cast<double>(names.size() - 1));
        p->setValue(static_cast<int>(current));
    }
}

void NodletAU::loadPresetFiles()
{
    if (!component)
        return;
    // The order matters for equal names: addPresetFile overwrites the name lookups, so a file of
    // the user domain wins over one of the same name in the network or local domain. All of them
    // keep their own entry in the list.
    for (int16_t domain : {aupreset::kDomainLocal, aupreset::kDomainNetwork, aupreset::kDomainUser}) {
        const std::unique_ptr<AUPresetNode> tree = PmakeAUPresetTree(component, domain);
        if (!tree)
            continue;
        std::vector<std::string> files;
        flattenAUPresetTree(*tree, files);
        // Set only while this domain's files are added, so that addPresetFile can cut their menu
        // paths relative to the right folder.
        presetFolder = tree->path + "/";
        for (const std::string& file : files) {
            // Factory presets count towards the limit too. "User" is added later by readPresets
            // and gets its place even when the limit is reached.
            if (presetIndexToNumber.size() >= kMaxPresets)
                break;
            addPresetFile(file);
        }
        presetFolder.clear();
    }
}

// Appends one file at the end of the list. The keys of presetIndexToNumber must run from 0 without
// gaps, because its size is taken as the next free index.
void NodletAU::addPresetFile(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string display = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = display.find_last_of('.');
    if (dot != std::string::npos)
        display.resize(dot);
    const int32_t v = static_cast<int32_t>(presetIndexToNumber.size());
    presetIndexToNumber[v] = -2;
    presetFilePaths[v] = path;
    presetFileNames[v] = display;
    presetIndexByFileName[display] = v;
    // With folder "/P/", the file "/P/Pads/Warm.aupreset" gets the menu path "Pads/Warm". A file
    // outside the folder gets no menu path, but its other entries are made.
    if (!presetFolder.empty() && path.compare(0, presetFolder.size(), presetFolder) == 0) {
        const std::string rest = path.substr(presetFolder.size());
        const size_t last = rest.find_last_of('/');
        presetMenuPaths[v] = last == std::string::npos ? display : rest.substr(0, last + 1) + display;
    }
    PPlistNode preset;
    // The name stored inside can differ from the file's name, so it gets a lookup of its own. It
    // is cut to 511 bytes, the longest name presetAsciiName lets through. A file that can't be
    // read still stays in the list.
    if (readAUPresetFile(path, preset) && preset.isDict())
        if (const PPlistNode* name = preset.find("name"); name && name->type() == PPlistNode::Type::String)
            presetIndexByStoredName[name->textValue().substr(0, 511)] = v;
}

// Names are tried before the number, since files share -2 and that number is not entered in
// presetNumberToIndex. A file name beats a stored name, and both beat a factory number. -99 means
// no match.
int32_t NodletAU::findPresetIndex(int32_t number, const std::string& name) const
{
    if (auto it = presetIndexByFileName.find(name); it != presetIndexByFileName.end())
        return it->second;
    if (auto it = presetIndexByStoredName.find(name); it != presetIndexByStoredName.end())
        return it->second;
    if (auto it = presetNumberToIndex.find(number); it != presetNumberToIndex.end())
        return it->second;
    return -99;
}

// Here i is a position in the list, and presetIndexToNumber decides which of three ways to go:
// restore the "User" state, select a factory preset, or load a file.
void NodletAU::presetNumberChanged(int32_t i)
{
    if (!unit)
        return;
    // A change is already under way, so this call is dropped rather than setting the unit again
    // from within it.
    if (presetChangeInProgress.load()) {
        presetFromUnit = false;
        return;
    }
    presetChangeInProgress = true;
    const auto numberAt = presetIndexToNumber.find(i);
    // An unknown position gives -99, which passes the tests for "User" and factory presets and
    // ends at the failed path lookup with a log entry.
    const int32_t number = numberAt == presetIndexToNumber.end() ? -99 : numberAt->second;
    // The unit is about to leave "User", so its state is kept now; once another preset is set it
    // could no longer be read back.
    if (currentPresetNumber == -1) {
        if (number == -1) {
            presetChangeInProgress = false;
            Log::error("//workaround weirdo infinite loop");
            return;
        }
        std::string xml;
        PPlistNode state;
        std::string why;
        // Cleared first, so that a failed read leaves no state instead of an outdated one that
        // would be restored later.
        userPresetState.reset();
        if (unit->getBytes(kPropertyClassInfo, kScopeGlobal, 0, xml) == kNoErr && PPlistNode::parse(xml, state, why) &&
            state.isDict()) {
            state.set("name", PPlistNode::text(presetNumberToName[-1]));
            userPresetState = std::move(state);
        }
    }
    if (number == -1) {
        // Without a kept state the unit stays as it is, yet "User" still becomes the current
        // entry.
        if (userPresetState && unit->setBytes(kPropertyClassInfo, kScopeGlobal, 0, userPresetState->toXml()) == kNoErr)
            tellUnitViews();
        presetChangeInProgress = false;
        currentPresetNumber = -1;
        presetFromUnit = false;
        return;
    }
    if (number >= 0) {
        // The unit chose this preset itself and already has it; setting it again would only send
        // the change back.
        if (presetFromUnit) {
            presetChangeInProgress = false;
        } else {
            // The preset holds a bare pointer to the text in presetNumberToName, so that entry
            // must stay unchanged until setProperty has returned.
            PAUPreset preset{number, presetNumberToName[number].c_str()};
            const uint32_t property = usesCurrentPreset ? kPropertyCurrentPreset : kPropertyPresentPreset;
            // presetChangeInProgress is left set after this. The unit's report of the change
            // reaches presetReported, which clears the flag and ignores the report.
            const int32_t result = unit->setProperty(property, kScopeGlobal, 0, &preset, sizeof preset);
            if (result == kNoErr)
                tellUnitViews();
            else
                Log::error("%s kAudioUnitProperty_PresentPreset failed: %d", getInstanceName().c_str(), result);
        }
        currentPresetNumber = number;
        presetFromUnit = false;
        return;
    }
    // All files have the number -2, so the path has to be found by list position.
    const auto path = presetFilePaths.find(i);
    if (path == presetFilePaths.end()) {
        Log::error("%s can't find url for: %d", getInstanceName().c_str(), i);
        presetChangeInProgress = false;
        return;
    }
    PPlistNode preset;
    if (readAUPresetFile(path->second, preset) && unit->setBytes(kPropertyClassInfo, kScopeGlobal, 0, preset.toXml()) == kNoErr)
        tellUnitViews();
    else
        Log::error("%s could not load the preset file %s", getInstanceName().c_str(), path->second.c_str());
    currentPresetNumber = -2;
    presetChangeInProgress = false;
    presetFromUnit = false;
}

// Brings the list in line with a preset the unit has changed by itself. Reports of the
// current-preset property count only if readPresets had to fall back to it.
void NodletAU::presetReported(uint32_t property)
{
    if (property == kPropertyCurrentPreset) {
        if (!usesCurrentPreset)
            return;
        Log::info("%s kAudioUnitProperty_CurrentPreset has changed", getInstanceName().c_str());
    } else {
        Log::info("%s AudioUnitProperty_PresentPreset has changed", getInstanceName().c_str());
    }
    PAUPreset preset;
    uint32_t size = sizeof preset;
    if (!unit || unit->getProperty(property, kScopeGlobal, 0, &preset, &size) != kNoErr)
        return;
    // Reads and clears the flag in one step: if it was set, this report answers a change made by
    // presetNumberChanged, and the list already shows it.
    if (presetChangeInProgress.exchange(false))
        return;
    std::string name;
    presetAsciiName(preset.presetName, name);
    const int32_t i = findPresetIndex(preset.presetNumber, name);
    Parameter* p = getParameter(ParamPresetNumber);
    int shown = -1;
    if (p)
        p->getValue(shown);
    // The entry is already shown, so nothing is passed on. Only reports of the present-preset
    // property are filtered this way.
    if (property == kPropertyPresentPreset && i == shown)
        return;
    if (i == -99) {
        presetFromUnit = false;
        return;
    }
    // Must be set before the parameter changes, so that presetNumberChanged, when it gets the new
    // index, doesn't send a factory preset back to the unit.
    presetFromUnit = true;
    if (p) {
        p->setValue(static_cast<int>(i));
        refreshWindow(ParamPresetNumber);
        fireParameterUpdate(p, true);
    }
}

// Needs readPresets to have run: without an entry for -1, the lookup would create one with index 0
// and rename the first choice.
void NodletAU::renameUserPreset(const std::string& name)
{
    presetNumberToName[-1] = name;
    if (Parameter* p = getParameter(ParamPresetNumber))
        p->setChoiceAt(name, static_cast<unsigned>(presetNumberToIndex[-1]));
}

// Takes the name out of the unit's present state for the "User" slot. "User" remains if the state
// can't be read, has no name or has one that presetAsciiName rejects. The choice in the parameter
// isn't changed here; the name is returned for that.
std::string NodletAU::adoptLoadedPresetName()
{
    std::string name = "User";
    std::string xml;
    PPlistNode state;
    std::string why;
    if (unit && unit->getBytes(kPropertyClassInfo, kScopeGlobal, 0, xml) == kNoErr &&
        PPlistNode::parse(xml, state, why) && state.isDict())
        if (const PPlistNode* n = state.find("name"); n && n->type() == PPlistNode::Type::String)
            presetAsciiName(n->textValue().c_str(), name);
    presetNumberToName[-1] = name;
    tellUnitViews();
    return name;
}

bool NodletAU::executeCommand(const std::string& command, const std::string& argument)
{
    // Sets the flag and goes on, so the base class still receives this command.
    if (command == "QXN_syncable_state_change" && syncRequested.load())
        changeCapabilities().addFlags(FlagSyncable);
    if (Nodlet::executeCommand(command, argument))
        return true;
    // Only the start of the command is compared, so it may carry further text after the name.
    // kSetPresetCommand below must match exactly.
    if (command.rfind(kSavePresetCommand, 0) == 0)
        return savePresetByName(argument);
    if (isSIR2 && command.rfind(kImpulseSetCommand, 0) == 0) {
        setImpulseFile(argument);
        return true;
    }
    if (command == kSetPresetCommand) {
        int32_t index = 0;
        const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), index);
        // The entire argument must be one number in range: "12" selects index 12, while "12a", "
        // 12" or an empty argument changes nothing. The command counts as handled in either case.
        if (error == std::errc() && end == argument.data() + argument.size())
            presetNumberChanged(index);
        return true;
    }
    return false;
}

} // namespace tarvik
