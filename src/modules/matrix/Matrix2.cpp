/*
 * Keeps an n by n grid of on/off routes and the user names of its inputs and outputs. A crosspoint
 * change arrives in parameterChanged, which copies the bool parameter into an atomic table. Names
 * live in two maps: setIOName writes a map and renames the pins, preSave copies the maps into
 * properties, and postLoad reads them back. namesLoaded_ guards that reading, so names still
 * waiting in the properties are loaded before the first name is set or asked for. OSC names take a
 * detour: oscMessage queues a text command, and executeCommand turns it into setIOName.
 */
#include "modules/matrix/Matrix2.h"

#include "model/parameters/Parameter.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvik {

namespace {

constexpr int32_t kMaxMatrixSize = 64;

bool hasPrefix(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so it needs no length check of its own.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The decimal index behind a command prefix; anything that is not a number
// in int32 range reads as -1 (ignored), a text without digits as 0.
int32_t commandIndex(const std::string& command, size_t prefix)
{
    // strtol reports overflow through errno and does not reset it on success, so an old ERANGE has
    // to be cleared first.
    errno = 0;
    const long value = std::strtol(command.c_str() + prefix, nullptr, 10);
    // Where long has 64 bits the comparison with 0x7fffffff catches values that are too large;
    // where it has 32 bits ERANGE does.
    if (errno == ERANGE || value < 0 || value > 0x7fffffffL)
        return -1;
    return static_cast<int32_t>(value);
}

const char* defaultPinPrefix(int32_t direction, int32_t type)
{
    const bool out = direction == Nodlet::Outputs;
    switch (type) {
    case SignalSample:
        return out ? "Output " : "Input ";
    case SignalMIDI:
        return out ? "MIDI Output Port " : "MIDI Input Port ";
    default:
        return out ? "Discrete Output Port " : "Discrete Input Port ";
    }
}

void nameKey(char (&key)[32], bool output, int32_t index)
{
    std::snprintf(key, sizeof key, output ? "OutputIOName%d" : "InputIOName%d", index);
}

} // namespace

// n_ is declared before routing_, so the clamped size is ready when the table is allocated: n =
// 100 becomes 64 and gives 4096 entries.
Matrix2::Matrix2(int32_t n, bool stereo)
    : n_(std::clamp(n, 1, kMaxMatrixSize)), stereo_(stereo),
      routing_(std::make_unique<std::atomic<int32_t>[]>(static_cast<size_t>(n_ * n_)))
{
    char name[32];
    for (int32_t i = 0; i < n_; ++i) {
        for (int32_t o = 0; o < n_; ++o) {
            // With n = 8, input 2 and output 5 (from 0) get id 2 * 8 + 5 = 21 and the name " In 3
            // Out 6".
            std::snprintf(name, sizeof name, " In %d Out %d", i + 1, o + 1);
            boolParam(i * n_ + o, name).control(Control::Checkbox).visible(true);
        }
    }
    // Relaxed order is enough here because no other thread can see the table during construction.
    for (int32_t k = 0; k < n_ * n_; ++k)
        routing_[static_cast<size_t>(k)].store(0, std::memory_order_relaxed);
}

void Matrix2::loadRouting()
{
    for (int32_t id = 0; id < n_ * n_; ++id)
        routing_[static_cast<size_t>(id)].store(param(id).flag() ? 1 : 0, std::memory_order_release);
}

int32_t Matrix2::storeRouting(int id)
{
    // The exchange stores the new value and fetches the old one in a single step, so a caller can
    // tell a real change from a repeated value.
    return routing_[static_cast<size_t>(id)].exchange(param(id).flag() ? 1 : 0, std::memory_order_acq_rel);
}

void Matrix2::initialize()
{
    // Clears the table only; the parameters keep their values, and entries are filled again
    // through loadRouting or storeRouting.
    for (int32_t k = 0; k < n_ * n_; ++k)
        routing_[static_cast<size_t>(k)].store(0, std::memory_order_release);
}

void Matrix2::parameterChanged(int id, Parameter* p)
{
    // AllParameters reloads the whole grid; ids from n * n upwards belong to subclasses and leave
    // the table alone.
    DeclaredNodlet::parameterChanged(id, p);
    if (id == AllParameters)
        loadRouting();
    else if (id >= 0 && id < n_ * n_)
        storeRouting(id);
}

void Matrix2::nameConnectors()
{
    char text[64];
    for (int32_t direction : {Inputs, Outputs}) {
        for (PinInfo& pin : getConnectors(direction)) {
            // indexInType counts separately for each signal type, so an audio pin and a MIDI pin
            // can both carry the number 1.
            std::snprintf(text, sizeof text, "%s%d", defaultPinPrefix(direction, pin.type), pin.indexInType + 1);
            pin.name = text;
        }
    }
}

void Matrix2::namePins(int32_t index, bool output, const std::string& name)
{
    // In a stereo matrix index 3 with the name "Bass" renames pin 6 to "Bass Left" and pin 7 to
    // "Bass Right"; in a mono one it renames pin 3 alone.
    for (PinInfo& pin : getConnectors(output ? Outputs : Inputs)) {
        if (!stereo_) {
            if (pin.indexInType == index)
                pin.name = name;
        } else if (pin.indexInType == 2 * index) {
            pin.name = name + " " + "Left";
        } else if (pin.indexInType == 2 * index + 1) {
            pin.name = name + " " + "Right";
        }
    }
}

void Matrix2::setIOName(int32_t index, bool output, const std::string& name)
{
    if (index < 0 || index >= n_)
        return;
    if (!namesLoaded_)
        postLoad();
    (output ? outputNames_ : inputNames_)[index] = name;
    namePins(index, output, name);
}

bool Matrix2::getIOName(int32_t index, bool output, std::string& name)
{
    if (!namesLoaded_)
        postLoad();
    const std::map<int32_t, std::string>& names = output ? outputNames_ : inputNames_;
    const auto it = names.find(index);
    if (it == names.end())
        return false;
    name = it->second;
    return true;
}

void Matrix2::preSave()
{
    // Writes just the names held in the maps. If they were not loaded yet the maps are empty, and
    // the stored properties stay as they are.
    char key[32];
    for (bool output : {false, true}) {
        for (const auto& [index, name] : output ? outputNames_ : inputNames_) {
            nameKey(key, output, index);
            setProperty(key, name);
        }
    }
}

void Matrix2::postLoad()
{
    DeclaredNodlet::postLoad();
    if (namesLoaded_)
        return;
    // Must be set before the loop below: setIOName calls postLoad while the flag is false, and the
    // two would call each other without end.
    namesLoaded_ = true;
    inputNames_.clear();
    outputNames_.clear();
    // Default names go on first, so a pin without a stored name does not keep the one it had
    // before a preset recall.
    nameConnectors();
    char key[32];
    for (bool output : {false, true}) {
        for (int32_t k = 0; k < n_; ++k) {
            nameKey(key, output, k);
            if (hasProperty(key))
                setIOName(k, output, getProperty(key));
        }
    }
}

void Matrix2::storeCurrentPreset()
{
    // The current names have to be in the properties before the base class stores the preset.
    preSave();
    DeclaredNodlet::storeCurrentPreset();
}

void Matrix2::recallPreset(int32_t index)
{
    if (!presetList().has(index))
        return;
    DeclaredNodlet::recallPreset(index);
    // Clearing the flag after the base recall makes postLoad drop the old maps and read the names
    // again from the properties.
    namesLoaded_ = false;
    postLoad();
    queueCommand(kRefreshCommand, "");
}

void Matrix2::dspInfoChanged()
{
    DeclaredNodlet::dspInfoChanged();
    // The user names are applied after the base class has run, so they replace pin names it may
    // have set.
    for (bool output : {false, true})
        for (const auto& [index, name] : output ? outputNames_ : inputNames_)
            namePins(index, output, name);
}

bool Matrix2::executeCommand(const std::string& command, const std::string& argument)
{
    const bool handled = DeclaredNodlet::executeCommand(command, argument);
    for (bool output : {false, true}) {
        const char* prefix = output ? kSetOutputName : kSetInputName;
        if (!hasPrefix(command, prefix))
            continue;
        // "MATRIX_setInputName_3" has a prefix of 20 characters and gives index 3, the fourth
        // input. An index outside the grid changes nothing, yet the command still counts as
        // handled.
        const int32_t index = commandIndex(command, std::strlen(prefix));
        if (index >= 0 && index < n_)
            setIOName(index, output, argument);
        return true;
    }
    return handled;
}

void Matrix2::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.push_back(kOSCInputName);
    methods.push_back(kOSCOutputName);
}

bool Matrix2::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == kOSCInputName) {
        help = "Set the name for an input:\n input number: [int] name: [string]";
        return true;
    }
    if (method == kOSCOutputName) {
        help = "Set the name for an output:\n output number: [int] name: [string]";
        return true;
    }
    return false;
}

void Matrix2::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    std::vector<std::string> parts;
    PSimpleStringTokenizer(address, "/", parts);
    const bool input = !parts.empty() && parts.back() == kOSCInputName;
    const bool output = !parts.empty() && parts.back() == kOSCOutputName;
    if (!input && !output) {
        DeclaredNodlet::oscMessage(address, args);
        return;
    }
    // The name changes on the GUI thread, never on the receive thread.
    if (args.size() != 2 || args[0].type != OSCArgument::Int || args[1].type != OSCArgument::String)
        return;
    // The OSC number counts from 0 and goes into the command unchanged, so 0 names the first
    // input.
    const int32_t index = args[0].intValue;
    if (index < 0 || index >= n_)
        return;
    char command[64];
    std::snprintf(command, sizeof command, "%s%d", output ? kSetOutputName : kSetInputName, index);
    // The label refresh is queued behind the name, and only if the name was accepted, so the panel
    // reads the new text.
    if (queueCommand(command, args[1].stringValue))
        queueCommand(kRefreshCommand, "");
}

} // namespace tarvik
