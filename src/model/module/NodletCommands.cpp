#include "model/module/Nodlet.h"

#include "model/context/MonitorWindow.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/presets/PresetFiles.h"
#include "util/EmptySeams.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <cstring>

namespace tarvik {

namespace {

constexpr const char* kCommandPrefix = "QXN_";
constexpr const char* kWindowPrefix = "UI_";
// Longest command or argument an instance event carries (its field less
// the terminating zero).
constexpr size_t kCommandFieldChars = sizeof(InstanceEvent::text) - 1;

struct MethodText {
    const char* method;
    const char* help;
};

constexpr MethodText kAlwaysMethods[] = {
    {"monitor", "Bring the monitoring window for this nodlet."},
    {"name_set", "Rename this nodlet\n: [string]"},
    {"parameter_min_set", "Set the minimum value for a parameter (when applicable)\n paramID: [int] newMinValue: [float]"},
    {"parameter_max_set", "Set the maximum value for a parameter (when applicable)\n paramID: [int] newMaxValue: [float]"},
    {"parameters_osc_update", "Will send OSC messages for all parameters to all the OSC Servers for this nodlet."},
};

constexpr MethodText kPresetMethods[] = {
    {"presets_save", "Save current presets to file:\n[string]"},
    {"presets_load", "Load a presets file:\n[string]"},
    {"preset_add", "Add a new static preset (preset name(optional)):\n[string]"},
    {"preset_slot_add", "Add a new dynamic preset (preset name(optional)):\n[string]"},
};

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool firstIsString(const std::vector<OSCArgument>& args)
{
    return !args.empty() && args[0].type == OSCArgument::String;
}

bool isNumber(const OSCArgument& a)
{
    return a.type == OSCArgument::Int || a.type == OSCArgument::Float;
}

} // namespace

bool Nodlet::queueCommand(const std::string& command, const std::string& argument)
{
    if (command.size() > kCommandFieldChars || argument.size() > kCommandFieldChars) {
        // A cut text would name something else (another file, another name).
        Log::error("Command %.64s for %s refused: longer than %zu bytes", command.c_str(), internal_->uid.c_str(),
                   kCommandFieldChars);
        return false;
    }
    InstanceEvent event(InstanceEvent::ModuleCommand, internal_->uid);
    event.setText(command);
    event.setText2(argument);
    postEvent(InstanceEvent::ModuleCommand, &event);
    return true;
}

bool Nodlet::executeCommand(const std::string& command, const std::string& argument)
{
    if (command.size() >= 3 && startsWith(command, kWindowPrefix)) {
        if (!internal_->gui)
            return false;
        std::string text = argument;
        return internal_->gui->executeCommand(command.substr(3), &text);
    }
    if (command.size() < 4 || !startsWith(command, kCommandPrefix))
        return false;

    const std::string name = command.substr(4);
    if (name == "presets_save" || name == "presets_load") {
        std::string path;
        if (!PresetFiles::resolveFileName(argument, path)) {
            Log::error("%s refused for %s: not a presets file name: %.64s", name.c_str(), internal_->uid.c_str(),
                       argument.c_str());
            return false;
        }
        PresetFiles* files = PresetFiles::installed();
        if (!files) {
            EmptySeams::note("PresetFiles", "presets files are neither saved nor loaded");
            return false;
        }
        if (name == "presets_save") {
            preparePresetsForSave();
            files->savePresetsToFile(*this, path);
            return false;
        }
        if (!files->presetsBelongsToNodlet(*this, path))
            return false;
        // A file that cannot be read leaves every preset as it was.
        if (!files->loadPresetsFromFile(*this, path))
            return false;
        presetsLoaded();
        Parameter* number = getParameter(ParamPresetNumber);
        if (number) {
            setParameterInt(number, 0);
            fireParameterUpdate(number, true);
        }
        if (internal_->gui)
            internal_->gui->updatePresetControls();
        refreshParameterRange(number);
    } else if (name == "preset_add" || name == "preset_slot_add") {
        const int32_t count = addPreset(name == "preset_add", true);
        const uint32_t added = static_cast<uint32_t>(count - 1);
        if (!argument.empty())
            renamePreset(added, argument);
        if (internal_->presets.current >= 0)
            copyPreset(static_cast<uint32_t>(internal_->presets.current), added);
        if (internal_->gui)
            internal_->gui->executeCommand("CONTAINER_Preset_Add", internal_->presets[added].get());
        selectPreset(static_cast<int32_t>(added));
    } else if (name == "monitor") {
        if ((getNumInputs(0) > 0 || getNumOutputs(0) > 0) && !monitoring)
            MonitorWindow::open(this, getNumInputs(0), getNumOutputs(0), getNumInputs(1), getNumOutputs(1));
    } else if (name == "syncable_state_change") {
        if (hasFlags(FlagSyncable) && internal_->parentGroup)
            internal_->parentGroup->syncableChildAppeared();
    } else if (name == "parameters_osc_update") {
        sendParametersOSC();
    }
    return false;
}

void Nodlet::getOSCMethods(std::vector<std::string>& methods)
{
    for (const MethodText& m : kAlwaysMethods)
        methods.push_back(m.method);
    if (hasFlags(FlagPresets))
        for (const MethodText& m : kPresetMethods)
            methods.push_back(m.method);
}

bool Nodlet::getOSCMethodHelp(const std::string& method, std::string& help)
{
    for (const auto* table : {std::begin(kAlwaysMethods), std::begin(kPresetMethods)}) {
        const MethodText* end = table == std::begin(kAlwaysMethods) ? std::end(kAlwaysMethods)
                                                                      : std::end(kPresetMethods);
        for (const MethodText* m = table; m != end; ++m) {
            if (method == m->method) {
                help = m->help;
                return true;
            }
        }
    }
    return false;
}

void Nodlet::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    std::vector<std::string> pieces;
    PSimpleStringTokenizer(address, "/", pieces);
    if (pieces.empty())
        return;
    const std::string& method = pieces.back();

    if (method == "presets_save" || method == "presets_load") {
        if (!firstIsString(args))
            return;
        std::string path;
        if (!PresetFiles::resolveFileName(args[0].stringValue, path)) {
            // The name comes from any sender on the network: only plain
            // names inside the presets folder are taken.
            Log::error("OSC %s refused for %s: not a presets file name: %.64s", method.c_str(), internal_->uid.c_str(),
                       args[0].stringValue.c_str());
            return;
        }
        queueCommand(kCommandPrefix + method, args[0].stringValue);
    } else if (method == "preset_add" || method == "preset_slot_add") {
        const bool named = args.size() == 1 && args[0].type == OSCArgument::String;
        queueCommand(kCommandPrefix + method, named ? args[0].stringValue : std::string());
    } else if (method == "parameter_min_set" || method == "parameter_max_set") {
        if (args.size() != 2 || args[0].type != OSCArgument::Int || !isNumber(args[1]))
            return;
        Parameter* p = getParameter(args[0].intValue);
        if (!p)
            return;
        const double bound = args[1].type == OSCArgument::Int ? static_cast<double>(args[1].intValue)
                                                              : static_cast<double>(args[1].floatValue);
        const bool accepted = method == "parameter_min_set" ? p->setUserMin(bound) : p->setUserMax(bound);
        if (!accepted)
            return;
        fireParameterUpdate(p, true);
        refreshWindow(p->getId());
    } else if (method == "name_set") {
        if (firstIsString(args))
            requestRename(args[0].stringValue);
    } else if (method == "monitor" || method == "parameters_osc_update") {
        queueCommand(kCommandPrefix + method, std::string());
    }
}

void Nodlet::sendParametersOSC()
{
    OSCReporter report = getOSCReporter();
    if (!report)
        return;
    std::vector<Parameter*> all;
    getParameters(all);
    for (Parameter* p : all)
        report(p);
}

} // namespace tarvik
