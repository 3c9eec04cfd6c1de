/*
 * Turns the elements of a saved patch into live modules, groups, adapters and cables.
 * buildChildren walks the children of a group element in document order and passes them on by tag,
 * and groups recurse through buildNodletGroup, so the tree is built depth first. A module gets its
 * saved parameters before init, and its presets, window and saved pins after it; it joins its
 * parent group last. Ids tie the steps together: uidReplacements maps saved ids to the ones in
 * use, and builtUIDs holds the ids a cable may end on, so a cable has to stand after both of its
 * modules.
 */
#include "document/xml/XMLSerializer.h"

#include "document/PolyphonyAdapters.h"
#include "document/UserQuestions.h"
#include "document/xml/XMLInput.h"
#include "engine/DSPAdapter.h"
#include "model/context/DSPInfo.h"
#include "engine/services/DeviceControl.h"
#include "model/context/NodletContext.h"
#include "engine/NodletInstance.h"
#include "engine/NodletRunState.h"
#include "model/context/UserMessenger.h"
#include "model/registry/Factory.h"
#include "model/registry/InstantiationException.h"
#include "model/module/Nodlet.h"
#include "model/groups/NodletGroup.h"
#include "model/groups/PendingLinks.h"
#include "model/parameters/Parameter.h"
#include "model/module/StandInModule.h"
#include "model/registry/UnknownNodlet.h"
#include "model/parameters/VirtualParameter.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "platform/preferences/Settings.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tinyxml2.h>

namespace tarvik {

using tinyxml2::XMLElement;

namespace {

// A CustomData line's name and text; false when it lacks either.
bool customData(const XMLElement& e, std::string& name, std::string& value)
{
    // Only the first child node is looked at, so an element that starts with a comment or a nested
    // element counts as having no text. An empty line is refused too, which means a property saved
    // with empty text is not set again.
    if (!XMLInput::has(e, "name") || !e.FirstChild() || !e.FirstChild()->ToText())
        return false;
    name = XMLInput::text(e, "name");
    value = XMLInput::elementText(e);
    return true;
}

// The CustomData lines of an adapter element are the adapter's own data
// (its other property calls reach what it holds). The colour is taken at
// once, so an adapter that is pasted shows it as well as one that is loaded.
void takeAdapterData(Nodlet* adapter, const XMLElement& element)
{
    std::string name;
    std::string value;
    for (const XMLElement* e = element.FirstChildElement("CustomData"); e; e = e->NextSiblingElement("CustomData"))
        if (customData(*e, name, value))
            adapter->setOwnProperty(name, value);
    adapter->takeCustomBodyColour();
}

// Two spellings are read for bypass. A missing or unknown text means normal processing, so a
// module never ends up silent because of an unreadable mode.
int32_t processingModeOf(const XMLElement& e)
{
    const std::string mode = XMLInput::text(e, "processingMode");
    if (mode == "mute")
        return Nodlet::ModeMute;
    if (mode == "passthrough" || mode == "bypass")
        return Nodlet::ModeBypass;
    return Nodlet::ModeProcess;
}

// Any text that matches none of the names, an empty one included, counts as a magnitude pin. The
// result is therefore always a usable index for the counts in buildGroupPins.
int32_t signalTypeOf(const std::string& text)
{
    if (text == "samples")
        return SignalSample;
    if (text == "midi")
        return SignalMIDI;
    // Also where this build has no discrete type: the group keeps such pins
    // as saved (NodletGroup::setChannels), and with them their cables.
    if (text == "discrete")
        return SignalDiscrete;
    if (text == "frequencies")
        return SignalFrequency;
    return SignalMagnitude;
}

uint32_t pinCount(const XMLElement& e, const char* name)
{
    // The limit is applied while the number still has 64 bits. Narrowing first would wrap:
    // 4294967298 would become 2 instead of being cut to kMaxPinsPerType.
    return static_cast<uint32_t>(std::min<uint64_t>(XMLInput::unsignedInteger(e, name), XMLSerializer::kMaxPinsPerType));
}

bool isDeviceType(const std::string& type)
{
    // The text may stand anywhere in the type, not just at its start. MidiVirtual_ is not in the
    // list, because createModule sends those types to createVirtualPort.
    for (const char* prefix : {"MidiInput_", "MidiOutput_", "AudioOutput_", "AudioDuplex_", "SlaveDuplex_"})
        if (type.find(prefix) != std::string::npos)
            return true;
    return false;
}

// A real attribute for a rectangle: 0 (with an error line) when unreadable.
float rectValue(const XMLElement& e, const char* name, const char* what)
{
    // A missing attribute is a plain 0 without a log line. Text that is there but does not read,
    // is not finite or lies beyond 1e9 in size is logged and becomes 0 as well.
    const char* text = e.Attribute(name);
    double value = 0;
    if (!text)
        return 0.0f;
    if (!PStrtod(text, value) || !std::isfinite(value) || std::fabs(value) > 1e9) {
        Log::error("%s %s PStringToDouble", what, name);
        return 0.0f;
    }
    return static_cast<float>(value);
}

// The first CustomData child named "DeviceName" with text, else fallback.
std::string deviceNameOf(const XMLElement& element, const std::string& fallback)
{
    // A DeviceName line without text does not end the search, so a later line or the fallback can
    // still supply the name. The result is empty only when the fallback is.
    for (const XMLElement* c = element.FirstChildElement("CustomData"); c; c = c->NextSiblingElement("CustomData")) {
        if (XMLInput::text(*c, "name") == "DeviceName") {
            const std::string text = XMLInput::elementText(*c);
            if (!text.empty())
                return text;
        }
    }
    return fallback;
}

void cannotCreate(const std::string& type, const InstantiationException& e, bool tellUser)
{
    // The log line is written in either case. createModule asks for the message to the user only
    // where an audio or MIDI device was refused; virtual ports and other modules are just logged.
    Log::error("buildNodlet: cannot create nodlet %s %s", type.c_str(), e.what());
    if (tellUser)
        UserMessenger::message(std::string("Cannot create nodlet\n") + e.what(), UserMessenger::Error);
}

bool isPlaying(NodletContext* context)
{
    // Answers false when the context is not a NodletInstance or no DeviceControl is installed.
    // buildNodlet then leaves the new module unstarted.
    auto* instance = dynamic_cast<NodletInstance*>(context);
    DeviceControl* devices = DeviceControl::installed();
    return instance && devices && devices->isPlaying(instance, true);
}

// Whether module lies inside group at any depth (adapters included: their
// groups name the adapter's parent as theirs).
bool isInside(Nodlet* module, NodletGroup* group)
{
    // The walk starts at the module's parent, so a group does not count as inside itself. The step
    // limit ends the loop should the chain of parents ever run in a circle.
    int steps = 0;
    for (NodletGroup* g = module->getParentGroup(); g && steps < 10000; g = g->getParentGroup(), ++steps)
        if (g == group)
            return true;
    return false;
}

// Used for the groups an adapter holds. Those are built without a parent, so the adapter's builder
// runs this step itself as soon as the group is complete.
void finishLoadOfGroup(NodletGroup* group)
{
    // The group's override runs the step of every module inside it.
    group->finishLoad();
}

} // namespace

// The parent's settings come first, since a group can run at other settings than the context. The
// result is null when neither has any; buildDSPAdapter gives up in that case.
DSPInfo* XMLSerializer::settingsFor(NodletGroup* parent) const
{
    if (parent && parent->getDSPInfo())
        return parent->getDSPInfo();
    return context ? context->getDSPInfo() : nullptr;
}

std::string XMLSerializer::preferredUID(const std::string& saved) const
{
    // The preferred id is taken only while no module holds it; otherwise the saved one comes back.
    // Nothing is recorded here, so the caller has to note a change in uidReplacements.
    auto it = preferredUIDs.find(saved);
    return it == preferredUIDs.end() || findNodletByUID(it->second) ? saved : it->second;
}

// Picks the id for a group or adapter and records any change. If saved "A" is free, "A" comes
// back; if it is taken and a fresh "B" is made, uidReplacements["A"] becomes "B". An empty result
// tells the caller to leave the id the new object already has.
std::string XMLSerializer::claimUID(const std::string& saved)
{
    if (const std::string preferred = preferredUID(saved); preferred != saved) {
        uidReplacements[saved] = preferred;
        return preferred;
    }
    if (saved.empty() || !findNodletByUID(saved))
        return saved;
    std::string fresh;
    makeUID(fresh);
    uidReplacements[saved] = fresh;
    return fresh;
}

void XMLSerializer::buildLink(const XMLElement& element, Link& link)
{
    // Both ids go through translate, so a cable follows a module that was given another id while
    // loading. Whether the two ends exist is checked by buildChildren, not here.
    link.producerUID = translate(XMLInput::text(element, "producerId"));
    link.listenerUID = translate(XMLInput::text(element, "listenerId"));
    link.producerOutput = static_cast<int32_t>(XMLInput::integer(element, "producerChannel"));
    link.listenerInput = static_cast<int32_t>(XMLInput::integer(element, "listenerChannel"));
}

namespace {

// The same value as written: NaN equal to NaN, -0 not equal to 0.
bool sameParameterValue(double a, double b)
{
    // setParams uses this to see whether a range has moved a value. With == alone, a NaN would
    // look moved each time and a lost minus sign on zero would go unnoticed.
    return (a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b));
}

// A number attribute of a Parameter line: false when absent; one that does
// not read is 0 (the line was logged when the parameter was set).
bool savedNumber(const XMLElement& e, const char* name, double& out)
{
    const char* text = e.Attribute(name);
    if (!text)
        return false;
    if (!PStringToStoredDouble(text, out))
        out = 0.0;
    return true;
}

// What a module standing in for another keeps of a Parameter line.
StandInModule::Attributes savedAttributes(const XMLElement& e)
{
    // Only attributes found on the line are assigned; the others keep the defaults of
    // StandInModule::Attributes, so an absent one can be told from a saved one. For the lock, any
    // text other than "true" reads as false.
    StandInModule::Attributes saved;
    double number = 0.0;
    if (savedNumber(e, "userMin", number))
        saved.userMin = number;
    if (savedNumber(e, "userMax", number))
        saved.userMax = number;
    if (const char* locked = e.Attribute("lockedForRandom"))
        saved.lockedForRandom = std::strcmp(locked, "true") == 0;
    if (savedNumber(e, "mutationFactor", number))
        saved.mutationFactor = number;
    return saved;
}

// The pins of a ChannelConfig line, in place of the module's own.
void takeSavedPins(Nodlet& module, const XMLElement& e)
{
    // Runs after init, so it replaces pins the module has already set up. Keep the order: buffers
    // are released before the counts change, and connectors are allocated once, when the counts of
    // all five signal types are in place.
    module.freeBuffers();
    module.setChannels(SignalSample, pinCount(e, "numSampleIn"), pinCount(e, "numSampleOut"));
    module.setChannels(SignalMIDI, pinCount(e, "numMidiIn"), pinCount(e, "numMidiOut"));
    // A placeholder keeps discrete pins also where this build has no
    // discrete type, so that a patch carried between the builds keeps its
    // cables.
    if (auto* placeholder = dynamic_cast<UnknownNodlet*>(&module))
        placeholder->setSavedPins(SignalDiscrete, pinCount(e, "numDiscIn"), pinCount(e, "numDiscOut"));
    else
        module.setChannels(SignalDiscrete, pinCount(e, "numDiscIn"), pinCount(e, "numDiscOut"));
    module.setChannels(SignalFrequency, pinCount(e, "numFreqIn"), pinCount(e, "numFreqOut"));
    module.setChannels(SignalMagnitude, pinCount(e, "numMagIn"), pinCount(e, "numMagOut"));
    module.allocateConnectors();
}

// A parameter the module makes later (a plug-in host's, in init): its saved
// value and attributes go to the module to keep. A number the reader refuses
// is logged and kept as 0, as for a parameter that exists.
void handOverLateParameter(Nodlet& module, int id, const XMLElement& e, const std::string& value)
{
    module.keepLateParameter(id, "value", value);
    static const struct {
        const char* name;
        const char* line;
    } kNumbers[] = {{"userMin", "XML PStringToDouble uMin"},
                    {"userMax", "XML PStringToDouble uMax"},
                    {"mutationFactor", "XML mutationFactor"}};
    for (const auto& number : kNumbers)
        if (const char* text = e.Attribute(number.name)) {
            double read = 0.0;
            // The number is parsed only to test it. The module is given the text as it was saved,
            // so no digits are lost by going through a double; a text that fails is passed on as
            // "0".
            const bool taken = PStringToStoredDouble(text, read);
            if (!taken)
                Log::error("%s", number.line);
            module.keepLateParameter(id, number.name, taken ? std::string(text) : std::string("0"));
        }
    if (const char* locked = e.Attribute("lockedForRandom"))
        module.keepLateParameter(id, "lockedForRandom", locked);
}

} // namespace

// Looks up the whole value, not just the file name, and only for string parameters carrying one of
// the three media pool properties. Other values pass unchanged even if mediaRenames happens to
// hold the same text. A null p is allowed and returns the value as it is.
std::string XMLSerializer::renamedMedia(const Parameter* p, const std::string& value) const
{
    // A media file found under another name: the module takes it.
    if (!p || p->getType() != Parameter::StringType ||
        !(p->hasProperty("isMediaPoolAudio") || p->hasProperty("isMediaPoolMIDI") ||
          p->hasProperty("isMediaPoolPVOC")))
        return value;
    const auto renamed = mediaRenames.find(value);
    return renamed == mediaRenames.end() ? value : renamed->second;
}

// Applies the Parameter, CustomData and Geometry lines in document order; other tags are left to
// the callers. For a module this runs before init, so a parameter may not exist yet. For a group
// it runs after init and after its pins are made, but before its members.
void XMLSerializer::setParams(Nodlet* module, const XMLElement& element)
{
    for (const XMLElement* e = element.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (named(*e, "Parameter")) {
            const int id = static_cast<int>(XMLInput::integer(*e, "id"));
            std::string value = XMLInput::elementText(*e);
            Parameter* p = module->getParameter(id);
            std::string operation;
            // The question about a missing file is meant for string parameters that load a file
            // from disk. Media pool parameters are left out because renamedMedia deals with them
            // further down.
            if (p && p->getType() == Parameter::StringType && p->hasProperty("isFilename") &&
                p->getProperty("fileOperation", operation) && operation == "load" &&
                !p->hasProperty("isMediaPoolAudio") && !p->hasProperty("isMediaPoolMIDI") &&
                !p->hasProperty("isMediaPoolPVOC")) {
                std::string local;
                localToFileSystem(value, local);
                if (!local.empty() && !wrap_FileExists(local)) {
                    // Finds the bare file name to show in the question. A path with a forward
                    // slash goes through the library helper; one with backslashes alone is cut
                    // after the last, so "Kits\kick.wav" gives "kick.wav". A value with neither
                    // leaves the name empty.
                    std::string base;
                    if (value.find('/') != std::string::npos)
                        wrap_FilenameFilename(value, base, false);
                    else if (const size_t back = value.rfind('\\'); back != std::string::npos)
                        base = value.substr(back + 1);
                    std::string chosen;
                    // If no file is chosen, the saved path stays and is still set below, so the
                    // patch keeps the reference. mediaMoved is raised only when the path really
                    // was replaced.
                    if (UserQuestions::choose("Locate file " + base, std::string(), base, chosen)) {
                        value = chosen;
                        mediaMoved = true;
                    }
                }
            }
            value = renamedMedia(p, value);
            if (!module->setParameterValue(id, value))
                Log::error("Failed to setParameter(%d, %s)", id, value.c_str());
            // The parameter is looked up again, because the pointer from before the set is not
            // relied on. If there is still none, the line's value and attributes are handed to the
            // module to apply later, and the rest of the loop body, which needs a parameter, is
            // skipped.
            p = module->getParameter(id);
            if (!p) {
                handOverLateParameter(*module, id, *e, value);
                continue;
            }
            // Only a number can be moved by its range; a text is never read
            // as one (a path would log a conversion error).
            const bool isNumber = p->getType() == Parameter::RealType || p->getType() == Parameter::IntType;
            // This is the value as the parameter took it, not as the text spelled it. Reading it
            // back before the range is touched makes the later comparison show only what the range
            // changed.
            double read = 0.0;
            if (isNumber)
                p->getValue(read);
            // True means the attribute is present, not that it could be read. An unreadable limit
            // is therefore logged and applied as 0, while an absent one leaves the parameter's own
            // setting alone.
            auto bound = [&](const char* name, const char* line, double& out) {
                const char* text = e->Attribute(name);
                if (!text)
                    return false;
                if (!PStringToStoredDouble(text, out)) {
                    Log::error("%s", line);
                    out = 0.0;
                }
                return true;
            };
            double userMin = 0;
            double userMax = 0;
            // Suppose the range was 20 to 30 and 5 to 10 is saved: a maximum of 10 would lie below
            // the old minimum, so the minimum goes first. If the range was 0 to 1, the minimum of
            // 5 lies above the old maximum, so it is given again once the maximum is 10.
            const bool hasMin = bound("userMin", "XML PStringToDouble uMin", userMin);
            if (hasMin)
                p->setUserMin(userMin);
            if (bound("userMax", "XML PStringToDouble uMax", userMax))
                p->setUserMax(userMax);
            // Minimum, maximum, minimum: restores any saved range whatever
            // the range was before.
            if (hasMin)
                p->setUserMin(userMin);
            // A value outside the saved range was moved along with it; the
            // saved value is what the file holds, so it is set once more.
            double now = 0.0;
            // With a saved value of 3 and a saved range of 5 to 10, read is 3; if the range has
            // moved the value to 5, now differs from read and 3 is set once more. If nothing
            // moved, the second set is skipped.
            if (isNumber)
                p->getValue(now);
            if (isNumber && !sameParameterValue(now, read))
                module->setParameterValue(id, value);
            if (const char* locked = e->Attribute("lockedForRandom"))
                p->setLockedForRandom(std::strcmp(locked, "true") == 0);
            double mutation = 0;
            if (bound("mutationFactor", "XML mutationFactor", mutation))
                p->setMutationFactor(mutation);
        } else if (named(*e, "CustomData")) {
            std::string name;
            std::string text;
            if (customData(*e, name, text))
                module->setProperty(name, text);
        } else if (named(*e, "Geometry")) {
            NodletRect r;
            r.x = rectValue(*e, "x", "XML setparams");
            r.y = rectValue(*e, "y", "XML setparams");
            r.w = rectValue(*e, "w", "XML setparams");
            r.h = rectValue(*e, "h", "XML setparams");
            // A size outside 1 to 10000 becomes 0 while the position is kept, so a width of 0.5 or
            // 20000 is stored as 0.
            if (r.w < 1 || r.w > 10000)
                r.w = 0;
            if (r.h < 1 || r.h > 10000)
                r.h = 0;
            // Converts positions between a patch saved at one display scale and a display at the
            // other: x 100 saved at scale 1 becomes 200 on a display at 2, and the reverse halves
            // it. Sizes are not converted. The rectangle of the main layout's outermost group is
            // exempt, which windowRectangle_ signals.
            if (!windowRectangle_ && displayScaleFactor == 2 && fileScaleFactor == 1) {
                r.x *= 2;
                r.y *= 2;
            } else if (!windowRectangle_ && displayScaleFactor == 1 && fileScaleFactor == 2) {
                r.x /= 2;
                r.y /= 2;
            }
            module->addGeometry(r);
        }
    }
}

void XMLSerializer::buildGUIForNodlet(Nodlet* module, const XMLElement& element)
{
    const char* hidden = element.Attribute("hidden");
    // The window counts as open only if the attribute says exactly "false"; an element without it
    // is treated as hidden.
    const bool shown = hidden && std::strcmp(hidden, "false") == 0;
    // Without a Geometry child nothing happens at all: the module keeps its own window place and
    // is not queued for showing, even if the element says it was visible.
    const XMLElement* geometry = element.FirstChildElement("Geometry");
    if (!geometry)
        return;
    NodletRect r;
    r.x = rectValue(*geometry, "x", "XML buildGUIForNodlet");
    r.y = rectValue(*geometry, "y", "XML buildGUIForNodlet");
    r.w = rectValue(*geometry, "w", "XML buildGUIForNodlet");
    r.h = rectValue(*geometry, "h", "XML buildGUIForNodlet");
    module->setGUIGeometry(r);
    // The window is not opened here. The module is put on the caller's list, and only if window
    // state is being restored and a list was supplied.
    if (shown && saveWindowState && windowsToShow)
        windowsToShow->push_back(module);
}

// Tries three things in turn: the port found by its device name, a port on offer under the saved
// type that goes the same way, and a placeholder. Without a ChannelConfig the direction is not
// known, so both ports are skipped and the placeholder is made at once.
Nodlet* XMLSerializer::createVirtualPort(Factory& factory, const XMLElement& element, const std::string& type,
                                         const std::string& uid, const std::string& savedName)
{
    const XMLElement* config = element.FirstChildElement("ChannelConfig");
    const std::string device = deviceNameOf(element, savedName);
    const int savedOutputs = config ? static_cast<int>(pinCount(*config, "numMidiOut")) : 0;
    Nodlet* module = nullptr;
    // A refusal is logged and leaves module null, which lets the next attempt run. The user is not
    // told, since a placeholder can still take the port's place.
    auto attempt = [&](const std::function<Nodlet*()>& make) {
        try {
            module = make();
        } catch (const InstantiationException& e) {
            cannotCreate(type, e, false);
        }
    };
    if (config)
        attempt([&] { return factory.buildNodlet(context, device, type, uid, savedOutputs); });
    // The saved port is not offered here: the port offered under the saved
    // type id takes its place when it goes the saved module's way (an output
    // port for a module saved without MIDI outputs, an input port for one
    // saved with them).
    int32_t available = 0;
    int32_t direction = -1;
    // The last test compares two yes-or-no answers. With 0 saved outputs and direction 1 both are
    // true and the port is taken; with 1 saved output and direction 1 they differ and it is
    // refused.
    if (!module && config && factory.getDeviceInfo(type, available, direction) && available == 1 &&
        (direction == 1) == (savedOutputs == 0)) {
        attempt([&] { return factory.newInstance(context, type, uid); });
        if (module)
            Log::info("buildNodlet using the virtual port %s for: %s (type: %s)", module->getInstanceName().c_str(),
                      device.c_str(), type.c_str());
    }
    return module ? module : factory.makeUnknown(context, type, uid);
}

// Chooses how a module comes into being: virtual ports have their own path, device types are
// searched by name and then substituted, and the rest go straight to newInstance. A null result
// means the patch goes on without this module, and cables to it are dropped later.
Nodlet* XMLSerializer::createModule(const XMLElement& element, const std::string& type, const std::string& uid,
                                    const std::string& savedName)
{
    Factory* factory = Factory::instance();
    if (!factory)
        return nullptr;
    if (type.find("MidiVirtual_") != std::string::npos)
        return createVirtualPort(*factory, element, type, uid, savedName);
    Nodlet* module = nullptr;
    // SlaveDuplex_ types skip the search by device name and the substitution and are made like
    // ordinary modules. They still count as device types at the end, so a placeholder for one is
    // not listed in missingTypes.
    if (isDeviceType(type) && type.find("SlaveDuplex_") == std::string::npos) {
        const std::string device = deviceNameOf(element, savedName);
        // An audio device saved without a name (the shipped default patch)
        // means this machine's default device: there is no name to look for.
        const bool anyAudioDevice = device.empty() && type.find("Midi") == std::string::npos;
        try {
            if (!anyAudioDevice)
                module = factory->buildNodletKeepUID(context, device, type, uid);
            if (!module && !anyAudioDevice)
                Log::error("buildNodlet nothing found for name: %s (type: %s)", device.c_str(), type.c_str());
        } catch (const InstantiationException& e) {
            // Refused (one audio device per patchbay): no other device and
            // no placeholder takes its place, the patch goes without it.
            cannotCreate(type, e, true);
            return nullptr;
        }
        if (!module) {
            int32_t never = 0;
            readConfigIntValue("MIDI.neverSubstituteDevice", never);
            // The setting does not apply to an audio device saved without a name: no particular
            // device is being replaced there, so the default one may always be used.
            if (never == 1 && !anyAudioDevice) {
                Log::info("Never substitute is on, creating an unknown for: %s", savedName.c_str());
                UnknownNodlet* placeholder = factory->makeUnknown(context, type, uid);
                // The placeholder carries the name of the device that was looked for. buildNodlet
                // replaces it with the display name if the element has one.
                if (placeholder)
                    placeholder->setInstanceName(device);
                return placeholder;
            }
            // An audio device of another machine plays on this one's default
            // output rather than becoming a silent placeholder.
            try {
                module = factory->substituteDevice(context, type, uid);
            } catch (const InstantiationException& e) {
                cannotCreate(type, e, true);
                return nullptr;
            }
            if (module) {
                if (anyAudioDevice)
                    Log::info("buildNodlet using the default audio device %s (type: %s)",
                              module->getInstanceName().c_str(), type.c_str());
                else
                    Log::info("buildNodlet substituting %s for: %s", module->getInstanceName().c_str(),
                              device.c_str());
                return module;
            }
        }
        if (module)
            return module;
    }
    // A device type also arrives here when neither the named device nor a substitute was found, so
    // it gets a last try by type before becoming a placeholder.
    try {
        module = factory->newInstance(context, type, uid);
    } catch (const InstantiationException& e) {
        cannotCreate(type, e, false);
        return nullptr;
    }
    // A type this build lists but cannot make keeps what the patch holds
    // for it, as an unknown type does, so that the next save loses nothing.
    if (!module) {
        Log::error("buildNodlet: %s is not available in this build, kept as a placeholder", type.c_str());
        module = factory->makeUnknown(context, type, uid);
    }
    // The cast covers the placeholder made just above as well as one newInstance itself may have
    // returned. The saved display names are gathered under their type, so several modules of one
    // missing type share an entry.
    if (dynamic_cast<UnknownNodlet*>(module) && !isDeviceType(type))
        missingTypes[type].push_back(savedName);
    return module;
}

// Builds one module and leaves adding it to the caller; parent serves only to find the DSP
// settings and may be null, as it is for a module held by an adapter. The result is null when the
// element has no type or nothing could be made for it.
Nodlet* XMLSerializer::buildNodlet(const XMLElement& element, NodletGroup* parent)
{
    const std::string type = XMLInput::text(element, "type");
    const std::string saved = XMLInput::text(element, "id");
    const std::string displayName = XMLInput::text(element, "displayName");
    Log::info("XMLSerializer::buildNodlet of type: %s with ID: %s", type.c_str(), saved.c_str());
    // An element without a type names nothing to make (nor to keep: a
    // placeholder of no type would be saved as such again).
    if (type.empty()) {
        Log::error("buildNodlet: nodlet %s has no type, skipped", saved.c_str());
        return nullptr;
    }

    Nodlet* module = createModule(element, type, preferredUID(saved), displayName);
    if (!module)
        return nullptr;
    // The id is compared only now because the factory has the last word on it. If "A" was saved
    // and the module answers to "B", the entry "A" to "B" lets later cables and exports naming "A"
    // find this module.
    if (!saved.empty() && module->uidRef() != saved)
        uidReplacements[saved] = module->uidRef();
    module->setProcessingMode(processingModeOf(element), false);
    if (!displayName.empty())
        module->setInstanceName(displayName);
    // The saved values go in before init, so the module can set itself up from them. Parameters
    // that appear only during init are covered by handOverLateParameter.
    setParams(module, element);

    // A module whose init fails is switched off but not thrown away. It goes through the remaining
    // steps and joins the patch, so its settings and cables are kept.
    if (!module->init(context, settingsFor(parent))) {
        Log::error("ERROR!! eff->init failed!");
        module->setEnabled(false);
    }
    // Presets wait until init is done and are read only for modules flagged as having them. The
    // preset number is announced after loading, so whoever follows it finds the presets in place.
    if (const XMLElement* presets = element.FirstChildElement("Presets");
        presets && module->hasFlags(Nodlet::FlagPresets)) {
        std::vector<Parameter*> visible;
        module->getVisibleParameters(visible);
        loadPresetsCompressed(*presets, *module);
        if (Parameter* number = module->getParameter(Nodlet::ParamPresetNumber))
            module->fireParameterUpdate(number, true);
    }
    // A module standing in for another keeps what its lines held that its
    // own pins, window and parameters cannot, to write it back.
    auto* standIn = dynamic_cast<StandInModule*>(module);
    // The class alone does not decide: a StandInModule may also be used for itself. Clearing the
    // pointer switches off the branches below, and the module keeps its own pins and window.
    if (standIn && !standIn->standsIn())
        standIn = nullptr;
    // A second pass over the same children, after init, because saved pins replace those init made
    // and saved attributes need existing parameters. Windows are handled here for every module,
    // the rest only for one that stands in.
    for (const XMLElement* e = element.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (named(*e, "GUI") || named(*e, "Gui")) {
            buildGUIForNodlet(module, *e);
            if (standIn) {
                const char* hidden = e->Attribute("hidden");
                const char* generic = e->Attribute("generic");
                standIn->keepSavedWindow({hidden && std::strcmp(hidden, "false") == 0,
                                          generic && std::strcmp(generic, "true") == 0});
            }
        } else if (standIn && named(*e, "ChannelConfig")) {
            takeSavedPins(*module, *e);
        } else if (standIn && named(*e, "Parameter")) {
            if (const Parameter* p = module->getParameter(static_cast<int>(XMLInput::integer(*e, "id"))))
                standIn->keepSavedAttributes(*p, savedAttributes(*e));
        }
    }
    if (standIn)
        standIn->holdValues(*module);
    // acquire comes before start. The start is needed for a module added while the patch is
    // already playing; in a stopped patch it is left out.
    module->acquire();
    if (isPlaying(context))
        module->start();
    // From here on a cable may end on this module. The id is entered last and read from the module
    // itself, so it is the final one and not the saved one.
    builtUIDs.insert(module->uidRef());
    return module;
}

void XMLSerializer::buildGroupPins(const XMLElement& element, NodletGroup* group)
{
    // The first index is 0 for inputs and 1 for anything else, the second is the signal type. The
    // size relies on SignalDiscrete being the highest type; a higher one would write past the row.
    uint32_t counts[2][SignalDiscrete + 1] = {};
    std::vector<std::string> names[2];
    for (const XMLElement* c = element.FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
        const int direction = XMLInput::text(*c, "direction") == "input" ? 0 : 1;
        const int32_t type = signalTypeOf(XMLInput::text(*c, "type"));
        // A channel over the limit is dropped together with its name, before either is recorded,
        // so the counts and the list of names stay in step.
        if (counts[direction][type] >= kMaxPinsPerType)
            continue;
        ++counts[direction][type];
        names[direction].push_back(XMLInput::text(*c, "name"));
    }
    // A group built in one built aside (a polyphony adapter's voice being
    // made) is run by no block yet: shaped without the graph lock.
    NodletGroup* top = group;
    while (NodletGroup* parent = top->getParentGroup())
        top = parent;
    // Nor is one that has not joined its parent's members yet (a group
    // being built joins them once its pins and members are): nothing
    // walks, pulls or reads it.
    NodletGroup* parent = group->getParentGroup();
    // Having a parent is not enough: a new group names its parent from construction, but
    // buildChildren adds it only after it is built. The parent is therefore asked for a member
    // with this id, and that member has to be this very object.
    const bool placed =
        parent && parent->getNodlet(group->uidRef()) == group && !NodletRunState::of(*top).builtAside;
    group->setChannels(counts[0][SignalSample], counts[1][SignalSample], counts[0][SignalMIDI],
                       counts[1][SignalMIDI], counts[0][SignalDiscrete], counts[1][SignalDiscrete], counts[0][SignalFrequency],
                       counts[1][SignalFrequency], counts[0][SignalMagnitude], counts[1][SignalMagnitude], placed);
    for (int direction : {0, 1}) {
        std::vector<PinInfo>& pins = group->getConnectors(direction);
        // Names are matched by position within a direction, across signal types. This relies on
        // the channels being saved in the order getConnectors lists the pins. The loop ends at the
        // shorter list, so surplus pins keep the names they have.
        for (size_t k = 0; k < pins.size() && k < names[direction].size(); ++k)
            pins[k].name = names[direction][k];
    }
}

void XMLSerializer::buildExport(const XMLElement& element, NodletGroup* group)
{
    // The source is searched among existing modules, so it has to be built before this line is
    // reached. An export whose source or parameter cannot be found is dropped without a log line.
    Nodlet* source = findNodletByUID(translate(XMLInput::text(element, "source")));
    // A group exports parameters of modules inside it; anything else (its
    // own parameters above all) would make the value walk run in circles.
    if (!source || !isInside(source, group))
        return;
    Parameter* target = source->getParameter(static_cast<int>(XMLInput::integer(element, "param")));
    if (!target)
        return;
    const int id = static_cast<int>(XMLInput::integer(element, "id"));
    // The first holder of an id wins. If two exports are saved under id 7, or the group itself has
    // a parameter 7, the later export is ignored.
    if (group->getParameter(id))
        return;
    auto* exported = new VirtualParameter(group, id, target);
    if (XMLInput::has(element, "GUI"))
        exported->setGUIKind(VirtualParameter::guiKindFromName(XMLInput::text(element, "GUI")));
    const std::string name = XMLInput::text(element, "displayName");
    if (!name.empty())
        exported->setName(name);
    group->addExportedParameter(exported);
}

// Builds the members of a group. Modules and inner groups are added to the group here, whereas the
// two adapter builders add their result themselves. moduleBuilt is called once per such element,
// even if nothing came of it.
void XMLSerializer::buildChildren(const XMLElement& element, NodletGroup* group)
{
    for (const XMLElement* e = element.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (named(*e, "PolyphonyAdapter")) {
            buildPolyphonyAdapter(*e, group);
            moduleBuilt();
        } else if (named(*e, "Nodlet")) {
            if (Nodlet* module = buildNodlet(*e, group))
                group->addNodlet(module);
            moduleBuilt();
        } else if (named(*e, "NodletGroup")) {
            if (NodletGroup* inner = buildNodletGroup(*e, group))
                group->addNodlet(inner);
            moduleBuilt();
        } else if (named(*e, "DSPAdapter")) {
            buildDSPAdapter(*e, group);
            moduleBuilt();
        } else if (named(*e, "Link")) {
            Link link;
            buildLink(*e, link);
            // Only ids already in builtUIDs count, so a cable standing before one of its modules
            // is logged and dropped. Both ends are checked before anything is decided, so a cable
            // missing both gives two log lines.
            const bool listener = builtUIDs.count(link.listenerUID) > 0;
            const bool producer = builtUIDs.count(link.producerUID) > 0;
            if (!listener)
                Log::error("buildNodletGroup - can't find link listener : %s", link.listenerUID.c_str());
            if (!producer)
                Log::error("buildNodletGroup - can't find link producer : %s", link.producerUID.c_str());
            // A cable on a pin the module makes later stays with it.
            if (listener && producer && !PendingLinks::keepIfPinMissing(*group, link))
                group->linkNodlets(link, true);
        } else if (named(*e, "VirtualParameter")) {
            buildExport(*e, group);
        }
    }
}

// Builds a group with everything in it, but does not add it to parent; the caller does that, or
// gives the group to an adapter. A null parent means the outermost group or one held by an
// adapter. The result is never null.
NodletGroup* XMLSerializer::buildNodletGroup(const XMLElement& element, NodletGroup* parent)
{
    auto* group = new NodletGroup(parent);
    group->init(context, settingsFor(parent));
    const std::string uid = claimUID(XMLInput::text(element, "id"));
    if (!uid.empty())
        group->setUID(uid);
    // The group is entered before its members are built because cables inside it may end on the
    // group's own pins. Otherwise buildChildren would drop them as having no end.
    builtUIDs.insert(group->uidRef());
    group->setProcessingMode(processingModeOf(element), false);
    if (XMLInput::has(element, "displayName"))
        group->setInstanceName(XMLInput::text(element, "displayName"));
    if (const std::string type = XMLInput::text(element, "type"); !type.empty())
        group->setTypeId(type);
    // Without the attribute the group keeps its own zoom; one that does not read or is not finite
    // sets it to 1.
    if (const char* zoom = element.Attribute("zoom")) {
        double value = 1.0;
        if (!PStrtod(zoom, value) || !std::isfinite(value)) {
            Log::error("XML zoom decoding error");
            value = 1.0;
        }
        group->zoom = value;
    }
    if (XMLInput::has(element, "author"))
        group->author = XMLInput::text(element, "author");
    if (XMLInput::has(element, "displayPath"))
        group->displayPath = XMLInput::text(element, "displayPath");
    const std::string version = XMLInput::text(element, "version");
    if (const size_t dot = version.find('.'); dot != std::string::npos) {
        // "2.13" gives 2 and 13, and "1.2.3" gives 1 and 2, since reading stops at the second dot.
        // 70000 is cut to 65535 to fit 16 bits. The minus sign is caught first because strtoull
        // would turn "-1" into a huge number and so into 65535. A version without a dot changes
        // nothing.
        auto part = [](const std::string& text) {
            if (text.empty() || text[0] == '-')
                return uint16_t(0);
            return static_cast<uint16_t>(std::min<unsigned long long>(std::strtoull(text.c_str(), nullptr, 10), 65535));
        };
        group->versionMajor = part(version.substr(0, dot));
        group->versionMinor = part(version.substr(dot + 1));
    }
    // The pins have to exist before the members are built, since cables among the members may use
    // them.
    buildGroupPins(element, group);
    // Set only while the outermost group of a main layout reads its own lines, so that its
    // rectangle is not scaled. It is cleared before the members are built, because their positions
    // do need the conversion.
    windowRectangle_ = mainLayout && !parent;
    setParams(group, element);
    windowRectangle_ = false;
    buildChildren(element, group);
    // The group's presets are loaded after its members and exported parameters exist, so that they
    // find them in place.
    if (const XMLElement* presets = element.FirstChildElement("Presets")) {
        loadPresetsCompressed(*presets, *group);
        if (Parameter* number = group->getParameter(Nodlet::ParamPresetNumber))
            group->fireParameterUpdate(number, true);
    }
    const XMLElement* gui = element.FirstChildElement("GUI");
    if (!gui)
        gui = element.FirstChildElement("Gui");
    if (gui)
        buildGUIForNodlet(group, *gui);
    builtUIDs.insert(group->uidRef());
    return group;
}

// Builds the first voice on its own, wraps it in an adapter and adds that to parent. Null comes
// back only when no voice could be made. If no adapter can be had, the bare voice is added and
// returned instead.
Nodlet* XMLSerializer::buildPolyphonyAdapter(const XMLElement& element, NodletGroup* parent)
{
    PolyphonyAdapters::Settings settings;
    const int64_t voices = XMLInput::integer(element, "polyphony", 1);
    // The limits are applied before narrowing, so a saved 0 or -3 gives one voice instead of a
    // huge unsigned number. A missing attribute gives one voice too.
    settings.polyphony = static_cast<uint32_t>(std::clamp<int64_t>(voices, 1, kMaxVoices));
    const char* retrigger = element.Attribute("retrigger");
    settings.retrigger = retrigger && std::strcmp(retrigger, "true") == 0;
    const std::string protection = XMLInput::text(element, "noteProtection");
    settings.noteProtection = protection == "all" ? 1 : protection == "lowest" ? 2 : protection == "highest" ? 3 : 0;
    const std::string priority = XMLInput::text(element, "stealingPriority");
    settings.stealingPriority = priority == "quietest" ? 1
                                : priority == "closest" ? 2
                                : priority == "oldest"  ? 3
                                : priority == "newest"  ? 4
                                                        : 0;
    const std::string saved = XMLInput::text(element, "id");
    const int32_t mode = processingModeOf(element);

    Nodlet* held = nullptr;
    // The loop ends at the first voice that can be made, and later ones in the element are not
    // read. A module that fails leaves held null, so the next element gets its turn. The voice has
    // no parent while it is built, which is why finishLoad is called here.
    for (const XMLElement* e = element.FirstChildElement(); e && !held; e = e->NextSiblingElement()) {
        if (named(*e, "NodletGroup")) {
            NodletGroup* group = buildNodletGroup(*e, nullptr);
            finishLoadOfGroup(group);
            held = group;
        } else if (named(*e, "Nodlet")) {
            held = buildNodlet(*e, nullptr);
            if (held)
                held->finishLoad();
        }
    }
    if (!held)
        return nullptr;
    // The adapter's display name goes to the voice it holds and replaces the voice's own. This
    // happens before create, so it also holds when the voice ends up standing alone.
    if (XMLInput::has(element, "displayName"))
        held->setInstanceName(XMLInput::text(element, "displayName"));

    PolyphonyAdapters* adapters = PolyphonyAdapters::installed();
    auto* group = dynamic_cast<NodletGroup*>(held);
    Nodlet* adapter = adapters ? adapters->create(context, held, settings) : nullptr;
    if (!adapter) {
        // Without the adapter the first voice stands in its place: records
        // naming the adapter reach it.
        if (!saved.empty())
            uidReplacements[saved] = held->uidRef();
        Log::error("Polyphony adapter %s loaded as its first voice alone", saved.c_str());
        parent->addNodlet(held);
        return held;
    }
    takeAdapterData(adapter, element);
    const std::string uid = claimUID(saved);
    if (!uid.empty())
        adapter->setUID(uid);
    // The mark needs the adapter's final id, so it is set after claimUID and setUID. Moving it up
    // would leave the group naming an id the adapter no longer has.
    if (group) {
        group->polyphonyMarked = true;
        group->polyphonyOwnerUID = adapter->uidRef();
    }
    adapters->init(adapter, context, settingsFor(parent), parent);
    parent->addNodlet(adapter);
    adapter->setParentGroup(parent);
    builtUIDs.insert(adapter->uidRef());
    // The mode saved on the adapter element is given to both, replacing whatever mode the voice's
    // own element had, so the two cannot disagree.
    adapter->setProcessingMode(mode, false);
    held->setProcessingMode(mode, false);
    return adapter;
}

Nodlet* XMLSerializer::buildDSPAdapter(const XMLElement& element, NodletGroup* parent)
{
    const XMLElement* groupElement = element.FirstChildElement("NodletGroup");
    // Without settings from the parent or the context there is nothing to derive the inner ones
    // from, so nothing is built. The same goes for an element without a group inside.
    DSPInfo* outer = settingsFor(parent);
    if (!groupElement || !outer)
        return nullptr;
    // Built without a parent, so the group starts on the context's settings. The inner settings
    // are worked out afterwards and go to the adapter's constructor.
    NodletGroup* group = buildNodletGroup(*groupElement, nullptr);
    finishLoadOfGroup(group);

    bool resampling = false;
    double factor = 1.0;
    std::map<std::string, std::string> attributes;
    for (const char* name : {"sampleRateMultiplier", "mode"})
        if (XMLInput::has(element, name))
            attributes[name] = XMLInput::text(element, name);
    // Mode properties stored in the group itself take precedence. The attributes of the adapter
    // element are consulted only if the group has none.
    if (!DSPAdapter::readModeProperties(group, resampling, factor))
        DSPAdapter::readSavedMode(attributes, resampling, factor);
    std::string message;
    std::unique_ptr<DSPInfo> inner = DSPAdapter::makeInnerSettings(*outer, resampling, factor, message);
    if (!inner) {
        // A factor the engine cannot run falls back to the adapter's other mode.
        Log::error("DSP adapter %s: %s; it runs in 1-sample blocks", XMLInput::text(element, "id").c_str(),
                   message.c_str());
        resampling = false;
        factor = 1.0;
        inner = DSPAdapter::makeInnerSettings(*outer, false, 1.0, message);
    }
    // The adapter's own FFT size and overlap (DSPInfo keeps them in range).
    const uint64_t fftSize = XMLInput::unsignedInteger(element, "fftWindowSize");
    const uint64_t overlap = XMLInput::unsignedInteger(element, "fftOverlap");
    // New settings are made if at least one of the two values is in range, and each value is
    // judged for itself. A size of 2048 with overlap 0 takes 2048 and keeps the present overlap; a
    // size of 100000 with overlap 0 changes nothing.
    if ((fftSize > 0 && fftSize <= 65536) || (overlap > 0 && overlap <= 64)) {
        inner = std::make_unique<DSPInfo>(
            static_cast<int32_t>(inner->intSampleRate), static_cast<int32_t>(inner->bufferSize),
            fftSize > 0 && fftSize <= 65536 ? static_cast<int32_t>(fftSize) : static_cast<int32_t>(inner->fftSize),
            overlap > 0 && overlap <= 64 ? static_cast<int32_t>(overlap) : static_cast<int32_t>(inner->fftOverlap),
            inner->fftHigherPrecision, resampling ? 1 : 0);
    }
    DSPAdapter* adapter = nullptr;
    try {
        adapter = new DSPAdapter(context, group, inner.get(), resampling, factor);
    } catch (const InstantiationException& e) {
        Log::error("buildNodlet: cannot create nodlet com.tarvik.DSPAdapter %s", e.what());
        // The constructor threw, so there is no adapter to hold the group, and it has not been
        // added to any parent. It has to be deleted here.
        delete group;
        return nullptr;
    }
    takeAdapterData(adapter, element);
    if (XMLInput::has(element, "displayName"))
        group->setInstanceName(XMLInput::text(element, "displayName"));
    const std::string uid = claimUID(XMLInput::text(element, "id"));
    if (!uid.empty())
        adapter->setUID(uid);
    // Set after the adapter has its final id, for the same reason as in buildPolyphonyAdapter.
    group->wrapperMarked = true;
    group->wrapperOwnerUID = adapter->uidRef();
    // init is given the surrounding settings, not the inner ones. As in buildNodlet, a failure
    // only switches the adapter off; it still joins the parent, so its group and cables are kept.
    if (!adapter->init(context, outer))
        adapter->setEnabled(false);
    parent->addNodlet(adapter);
    builtUIDs.insert(adapter->uidRef());
    const int32_t mode = processingModeOf(element);
    adapter->setProcessingMode(mode, false);
    group->setProcessingMode(mode, false);
    return adapter;
}

} // namespace tarvik
