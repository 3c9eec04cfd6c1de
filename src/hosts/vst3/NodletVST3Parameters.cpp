// The plug-in's parameters as module parameters (named with their unit
// path), the MIDI tables of its mapping, and its preset list: the root unit's
// programs, then the ".vstpreset" files of its preset folders.
#include "hosts/vst3/NodletVST3.h"

#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "platform/folders/Folders.h"
#include "platform/folders/PStandardFolders.h"
#include "platform/vst3/PVst3Text.h"
#include "util/Log.h"

#include <algorithm>
#include <set>

namespace tarvik {

using namespace vst3;

namespace {

// The unit tree a controller describes: parents and names by unit id.
struct UnitTree {
    std::map<UnitID, UnitID> parents;
    std::map<UnitID, std::string> names;

    // Without unit information both maps stay empty, and pathName then returns the bare title.
    void read(IUnitInfo* units)
    {
        if (!units)
            return;
        const int32 count = std::min<int32>(units->getUnitCount(), NodletVST3::kMaxUnits);
        for (int32 i = 0; i < count; ++i) {
            UnitInfo info{};
            if (units->getUnitInfo(i, info) != kResultOk)
                continue;
            // emplace keeps the first entry, so a unit id reported twice retains its first parent
            // and name.
            parents.emplace(info.id, info.parentUnitId);
            names.emplace(info.id, PVst3Text::toUtf8(info.name));
        }
    }

    // "<outer> - <inner> - <title>"; a chain that comes back to a unit it
    // passed stops there.
    std::string pathName(UnitID unit, const std::string& title) const
    {
        // The name grows from the inside out. "Cutoff" in unit "Filter", whose parent "Voice"
        // hangs from the root, becomes "Filter - Cutoff" and then "Voice - Filter - Cutoff". A
        // unit without a known name adds nothing, but the walk goes on to its parent.
        std::string name = title;
        std::set<UnitID> seen;
        while (unit != kRootUnitId && seen.insert(unit).second) {
            auto n = names.find(unit);
            if (n != names.end())
                name = n->second + " - " + name;
            auto p = parents.find(unit);
            if (p == parents.end() || p->second == kRootUnitId || p->second == kNoParentUnitId)
                break;
            unit = p->second;
        }
        return name;
    }
};

} // namespace

// Makes one module parameter for each usable entry of the controller and records the ids both
// ways: moduleIds_ leads from the plug-in's id to the module's, pluginIds_ back. The
// program-change records gathered on the way are what addProgramChangePresets and buildPresetList
// read, so this has to run before them. Without a controller the tables end up empty, yet the
// queues below are still prepared.
void NodletVST3::buildParameters()
{
    moduleIds_.clear();
    pluginIds_.clear();
    programChangeInfos_.clear();
    programChangeParameter_ = nullptr;
    programChangeStepCount_ = 0;
    std::vector<uint32_t> ids;
    if (editController_) {
        UnitTree units;
        units.read(unitInfo_);
        // The clamp turns a negative count into 0 and bounds the work when a controller reports an
        // absurd number.
        const int32 count = std::clamp<int32>(editController_->getParameterCount(), 0, kMaxParameters);
        Log::info("%d parameters", count);
        for (int32 i = 0; i < count; ++i) {
            ParameterInfo info{};
            // Any result other than zero is a failure, which costs only this one parameter.
            if (const tresult r = editController_->getParameterInfo(i, info)) {
                Log::error("error while trying to get parameter info %d : %d", i, r);
                continue;
            }
            // The first parameter with a given id wins; a second would overwrite its entry in both
            // id maps.
            if (moduleIds_.count(info.id))
                continue;
            // Ids of 2^31 and more get a free non-negative module id.
            int32_t moduleId = static_cast<int32_t>(info.id & 0x7FFFFFFFu);
            // 0x80000005 is masked to 5; if 5 is taken, 6 is tried, and so on. The wrap to 0
            // avoids signed overflow at INT32_MAX. Lower ids are moved too when an earlier
            // parameter of the plug-in already took their number, but only the high ones are also
            // tested against the parameters the module already has.
            while (pluginIds_.count(moduleId) || (info.id >= 0x80000000u && getParameter(moduleId)))
                moduleId = moduleId == INT32_MAX ? 0 : moduleId + 1;
            const std::string name = units.pathName(info.unitId, PVst3Text::toUtf8(info.title));
            // The normalised range is divided into stepCount steps: 4 gives 0.25, so 0, 0.25, 0.5,
            // 0.75 and 1. A count of 0 means a continuous parameter, which gets a fine step
            // instead.
            const double step = info.stepCount > 0 ? 1.0 / info.stepCount : 0.001;
            const bool automate = (info.flags & ParameterInfo::kCanAutomate) != 0;
            if (automate && (info.flags & ParameterInfo::kIsReadOnly))
                Log::error("automate but read-only?!?");
            auto* p = new Parameter(this, moduleId, name, info.defaultNormalizedValue, 0.0, 1.0, step,
                                    static_cast<int>(Control::Slider), automate, PVst3Text::toUtf8(info.units),
                                    3, Parameter::CurveLinear);
            // A refused parameter still belongs to this method and is deleted here. The id maps
            // are filled only after this test, so they never name a parameter that was turned
            // down.
            if (!addParameter(p)) {
                delete p;
                continue;
            }
            moduleIds_[info.id] = moduleId;
            pluginIds_[moduleId] = info.id;
            ids.push_back(info.id);
            if (info.flags & ParameterInfo::kIsProgramChange) {
                Log::info("param %u is program change, step count is %d", info.id, info.stepCount);
                // Every program-change parameter is kept with its unit, because buildPresetList
                // matches units to MIDI channels. The pointer below is for the root unit alone,
                // and a later root parameter replaces an earlier one.
                programChangeInfos_.push_back({info.id, info.unitId});
                if (info.unitId == kRootUnitId) {
                    programChangeParameter_ = p;
                    programChangeStepCount_ = info.stepCount;
                }
            }
        }
    }
    // Assignments to parameters the controller did not list travel too.
    toProcessor_.prepare(ids);
    toController_.prepare(ids);
    // 100 parameters get room for 116 queues, and the cap of 4096 holds from 4080 parameters
    // upwards.
    inputParameterChanges_.prepare(std::min<size_t>(ids.size() + 16, 4096), kPointRoom);
    outputParameterChanges_.prepare(std::min<size_t>(ids.size() + 16, 4096), kPointRoom);
}

// Only the names are read again: the Parameter objects, their ids and both id maps stay as
// buildParameters left them. editController_ has to be set, since it is used here without a test.
void NodletVST3::renameParameters()
{
    UnitTree units;
    units.read(unitInfo_);
    const int32 count = std::clamp<int32>(editController_->getParameterCount(), 0, kMaxParameters);
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (editController_->getParameterInfo(i, info) != kResultOk)
            continue;
        // A negative id means that the plug-in's parameter has no module parameter, so it is
        // passed over.
        const int32_t moduleId = moduleIdOf(info.id);
        if (Parameter* p = moduleId >= 0 ? getParameter(moduleId) : nullptr)
            p->setName(units.pathName(info.unitId, PVst3Text::toUtf8(info.title)));
    }
}

// Asks the plug-in in advance which parameter each controller drives, so that collectNotes only
// has to look up a key made of bus, channel and, for control changes, the controller number.
// buildParameters comes first, or moduleIdOf would report listed parameters as new.
void NodletVST3::buildMidiTables()
{
    if (!midiMapping_ || getNumInputs(SignalMIDI) == 0)
        return;
    const int32 buses = std::min<int32>(component_->getBusCount(kEvent, kInput), kMaxBuses);
    for (int32 bus = 0; bus < buses; ++bus) {
        BusInfo info{};
        if (const tresult r = component_->getBusInfo(kEvent, kInput, bus, info)) {
            Log::error("getBusInfo %d failed: %d", bus, r);
            continue;
        }
        // Every channel is asked whatever the bus reports: many plug-ins
        // report one channel and map all sixteen.
        for (int32 channel = 0; channel < 16; ++channel) {
            const auto b = static_cast<uint32_t>(bus);
            const auto c = static_cast<uint32_t>(channel);
            // A refused assignment leaves no entry, and collectNotes then drops that message.
            auto assign = [&](int16 controller, std::map<uint64_t, ParamID>& table, uint64_t key) {
                ParamID id = 0;
                if (midiMapping_->getMidiControllerAssignment(bus, static_cast<int16>(channel), controller, id) !=
                    kResultOk)
                    return;
                // The entry is made before the test for a module parameter, which decides only
                // about the log line. Parameters missing from the controller's list are therefore
                // driven by MIDI as well.
                table.emplace(key, id);
                if (moduleIdOf(id) >= 0)
                    return;
                if (controller == kPitchBend || controller == kAfterTouch)
                    Log::info("NEW PARAMETER : %u for %s of channel %d on bus %d", id,
                              controller == kPitchBend ? "PB" : "CP", channel, bus);
                else
                    Log::info("NEW PARAMETER : %u for CC %d of channel %d on bus %d", id, controller, channel, bus);
            };
            // Each channel costs 128 questions here and two below, so one bus of 16 channels makes
            // 2080 calls.
            for (int16 cc = 0; cc < 128; ++cc)
                assign(cc, ccToParam_, midiKey(b, c, static_cast<uint32_t>(cc)));
            assign(kPitchBend, pbToParam_, midiKey(b, c));
            assign(kAfterTouch, cpToParam_, midiKey(b, c));
        }
    }
}

// Domains 1 and 2 are the shared folders, and any other value means the user's home. An empty
// result says that no home folder is known, which presetFolder passes on to its callers.
std::string NodletVST3::presetBase(int domain)
{
    if (domain == 1)
        return "/usr/local/share/vst3/presets";
    if (domain == 2)
        return "/usr/share/vst3/presets";
    const std::string home = PHomeFolder();
    return home.empty() ? std::string() : home + "/.vst3/presets";
}

// The path is returned whether or not the folder exists, so a caller that reads from it has to
// test that first.
std::string NodletVST3::presetFolder(int domain, bool create) const
{
    const std::string base = presetBase(domain);
    if (base.empty())
        return {};
    const std::string folder = base + "/" + getVendor() + "/" + pluginName_;
    // Only the user's own folder is made; the shared ones belong to the system.
    if (create && domain == 0 && !wrap_FileExists(folder))
        wrap_CreateFolders(PFileURLFromPath(folder), true);
    return folder;
}

// Only the programs of the root unit's list become presets; the other lists are just logged.
// unitInfo_ must be set, which buildPresetList checks before the call.
void NodletVST3::addProgramListPresets(std::vector<std::string>& choices)
{
    const int32 lists = std::clamp<int32>(unitInfo_->getProgramListCount(), 0, kMaxUnits);
    Log::info("there are %d program lists", lists);
    if (lists <= 0)
        return;
    UnitInfo root{};
    if (getVendor() == "iZotope, Inc.")
        root = UnitInfo{};
    else if (unitInfo_->getUnitInfo(0, root) != kResultOk)
        root.programListId = kNoProgramListId;
    for (int32 l = 0; l < lists; ++l) {
        ProgramListInfo list{};
        if (unitInfo_->getProgramListInfo(l, list) != kResultOk)
            continue;
        const int32 programs = std::clamp<int32>(list.programCount, 0, kMaxPrograms);
        Log::info("program list : %d has %d programs ", list.id, list.programCount);
        for (int32 i = 0; i < programs; ++i) {
            String128 name = {};
            unitInfo_->getProgramName(list.id, i, name);
            const std::string text = PVst3Text::toUtf8(name);
            Log::info("program %d is %s", i, text.c_str());
            // Tested after the name was fetched and logged, so the log shows the programs of every
            // list that could be read.
            if (list.id != root.programListId)
                continue;
            // presetCount_ is the key that the preset maps share. It rises once per choice pushed,
            // which keeps a choice's position equal to its key as long as the count started at 0.
            // A program index of 0 or more marks a program of the plug-in, -1 a file.
            presetPrograms_[presetCount_] = i;
            presetNames_[presetCount_] = text;
            presetMenuNames_[presetCount_] = text;
            choices.push_back(text);
            ++presetCount_;
        }
    }
}

void NodletVST3::addProgramChangePresets(std::vector<std::string>& choices)
{
    // A plug-in without program lists may still name its programs as the
    // steps of the root unit's program-change parameter.
    ParamID pid = 0;
    if (!programChangeParameter_ || programChangeStepCount_ <= 0 || !editController_ ||
        !pluginIdOf(programChangeParameter_->getId(), pid))
        return;
    // A step count of n describes n + 1 programs, hence the limit of one less than kMaxPrograms
    // and the inclusive loop below.
    const int32 steps = std::min<int32>(programChangeStepCount_, kMaxPrograms - 1);
    for (int32 i = 0; i <= steps; ++i) {
        String128 name = {};
        // Divided by the full step count, not by the limited one, so the values stay right when
        // the list is cut short. A step count of 3 gives 0, 1/3, 2/3 and 1.
        const double value = static_cast<double>(i) / static_cast<double>(programChangeStepCount_);
        std::string text;
        if (editController_->getParamStringByValue(pid, value, name) == kResultOk)
            text = PVst3Text::toUtf8(name);
        // Numbered from 1 for the reader, while the stored program index starts at 0.
        if (text.empty())
            text = "Program " + std::to_string(i + 1);
        presetPrograms_[presetCount_] = i;
        presetNames_[presetCount_] = text;
        presetMenuNames_[presetCount_] = text;
        choices.push_back(text);
        ++presetCount_;
    }
}

// Goes through the user's folder first and then the two shared ones. The set sorts the files of
// one folder by path, so their order does not depend on how the file system lists them.
void NodletVST3::addPresetFiles(std::vector<std::string>& choices)
{
    for (int domain = 0; domain < 3; ++domain) {
        const std::string folder = presetFolder(domain);
        if (folder.empty() || !wrap_FileExists(folder))
            continue;
        std::set<std::string> files;
        wrap_FileLister(folder, "*.vstpreset", files, false);
        for (const std::string& path : files) {
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
            // path.
            std::string file = path.substr(path.rfind('/') + 1);
            const size_t dot = file.rfind('.');
            if (dot != std::string::npos)
                file.erase(dot);
            // The menu name is the path below the preset folder: "Pads/Warm.vstpreset" there gives
            // the menu name "Pads/Warm" and the plain name "Warm". Only the last dot counts, so
            // "Pad 1.5.vstpreset" becomes "Pad 1.5".
            std::string menu = path.size() > folder.size() + 1 ? path.substr(folder.size() + 1) : file;
            const size_t menuDot = menu.rfind('.');
            if (menuDot != std::string::npos)
                menu.erase(menuDot);
            if (menu.size() > 2047)
                menu.resize(2047);
            std::replace(menu.begin(), menu.end(), '\\', '/');
            // -1 tells that this preset is loaded from presetPaths_ and not chosen as a program.
            presetPrograms_[presetCount_] = -1;
            presetNames_[presetCount_] = file;
            presetPaths_[presetCount_] = path;
            presetMenuNames_[presetCount_] = menu;
            choices.push_back(file);
            ++presetCount_;
        }
    }
}

// Gathers the choices in a fixed order, programs before files, and then fits the preset parameter
// to them. The second half ties incoming MIDI program changes to plug-in parameters.
void NodletVST3::buildPresetList()
{
    std::vector<std::string> choices;
    if (unitInfo_)
        addProgramListPresets(choices);
    // The steps of the program-change parameter are a fallback only. Adding them next to program
    // lists could show the same programs twice.
    if (choices.empty())
        addProgramChangePresets(choices);
    addPresetFiles(choices);
    Parameter* preset = getParameter(ParamPresetNumber);
    if (!preset)
        return;
    const bool any = !presetNames_.empty();
    preset->setVisible(any);
    preset->setRemote(any);
    // The maximum is the last index, so 10 presets give 9. The test also keeps size() - 1 from
    // wrapping round when there are none.
    if (any) {
        preset->clearChoices();
        preset->addChoices(choices);
        preset->setMax(static_cast<double>(presetNames_.size() - 1));
        refreshParameterRange(preset);
    }
    const uint32_t buses = unitInfo_ ? getNumInputs(SignalMIDI) : 0;
    for (uint32_t bus = 0; bus < buses; ++bus)
        for (int32 channel = 0; channel < 16; ++channel) {
            UnitID unit = 0;
            if (unitInfo_->getUnitByBus(kEvent, kInput, static_cast<int32>(bus), channel, unit) != kResultOk)
                continue;
            // The first program-change parameter of the channel's unit is taken. The list comes
            // from buildParameters, and collectNotes uses the resulting table for status 0xC0.
            for (const ProgramChangeInfo& info : programChangeInfos_)
                if (info.unit == unit) {
                    pcToParam_.emplace(midiKey(bus, static_cast<uint32_t>(channel)), info.id);
                    break;
                }
        }
}

} // namespace tarvik
