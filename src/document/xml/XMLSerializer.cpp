/*
 * Writes a module tree as an ISO-8859-1 XML document, to a file or to a stream. Both save
 * overloads go through writeDocument, which writes the header, the nested modules through
 * saveNodletGroup and saveNodlet, and then the records that cross the tree: parameter links, sync
 * links, MIDI feedback, OSC servers and worker assignments. The methods put their own
 * XMLLineWriter over one shared stream, so the order of calls is the order in the document. The
 * saveSelection methods write link records for one module and what it holds, and can share a
 * WrittenParameterLinks so that a link is not repeated.
 */
#include "document/xml/XMLSerializer.h"

#include "document/MIDIFeedbackRouting.h"
#include "document/MediaPoolAccess.h"
#include "document/OSCRouting.h"
#include "document/PolyphonyAdapters.h"
#include "document/SafeFileWriter.h"
#include "document/xml/XMLLineWriter.h"
#include "engine/DSPAdapter.h"
#include "model/context/DSPInfo.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/NodletContext.h"
#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "model/module/StandInModule.h"
#include "model/groups/NodletGroup.h"
#include "model/groups/PendingLinks.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/registry/UnknownNodlet.h"
#include "model/parameters/VirtualParameter.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <set>

namespace tarvik {

namespace {

constexpr const char* kSaveFailed = "Major error occurred while trying to save file";
constexpr const char* kPlainGroupType = "com.tarvik.NodletGroup";

void writeRect(XMLLineWriter& w, int level, const NodletRect& r)
{
    w.start(level, "Geometry").real("x", r.x).real("y", r.y).real("w", r.w).real("h", r.h).openEmpty();
}

// One CustomData line; empty values are not written.
void writeCustomData(XMLLineWriter& w, int level, const std::string& name, const std::string& value)
{
    if (!value.empty())
        w.start(level, "CustomData").text("name", name).openWithText("CustomData", value);
}

// An adapter's own data (its custom colour) ahead of what it holds: its
// property calls reach the held group, which writes that data itself.
void writeAdapterData(XMLLineWriter& w, int level, const Nodlet& adapter)
{
    for (const auto& [name, value] : adapter.getOwnProperties())
        writeCustomData(w, level, name, value);
}

// The modules whose insides the records of a save cover: the root, its
// children at any depth, and what adapters hold.
void collectInside(Nodlet* module, std::set<const Nodlet*>& out)
{
    // The insert doubles as the visited test: a module reached a second time ends the walk there,
    // so shared or circular holding cannot recurse without end. Null is never put in the set,
    // which lets callers look up a null result and get no match.
    if (!module || !out.insert(module).second)
        return;
    if (auto* group = dynamic_cast<NodletGroup*>(module)) {
        for (const auto& [uid, child] : group->getChildMap())
            collectInside(child, out);
    } else if (auto* adapter = dynamic_cast<DSPAdapter*>(module)) {
        collectInside(adapter->getGroup(), out);
    } else if (PolyphonyAdapters* adapters = PolyphonyAdapters::installed()) {
        PolyphonyAdapters::Settings settings;
        Nodlet* held = nullptr;
        if (adapters->describe(module, settings, held))
            collectInside(held, out);
    }
}

// The modules a record walk visits below a module, in the order it writes
// them: a group's children in UID byte order, an adapter's group or voice.
void innerModules(Nodlet* module, std::vector<Nodlet*>& out)
{
    // Appends to out without clearing it, and goes one level down only; callers repeat it for
    // deeper levels. A null child, group or voice is left out, so the walks never meet a null
    // module.
    if (auto* group = dynamic_cast<NodletGroup*>(module)) {
        for (const auto& [uid, child] : group->getChildMap())
            if (child)
                out.push_back(child);
    } else if (auto* adapter = dynamic_cast<DSPAdapter*>(module)) {
        if (adapter->getGroup())
            out.push_back(adapter->getGroup());
    } else if (PolyphonyAdapters* adapters = PolyphonyAdapters::installed()) {
        PolyphonyAdapters::Settings settings;
        Nodlet* held = nullptr;
        if (adapters->describe(module, settings, held) && held)
            out.push_back(held);
    }
}

bool isMIDIDevice(Nodlet* module)
{
    MIDIFeedbackRouting* routing = MIDIFeedbackRouting::installed();
    return routing && module && routing->isMIDIDevice(module);
}

// One side of the link is an exported parameter of the other.
void writeParameterLink(XMLLineWriter& w, const std::string& producerUID, Parameter* producer, Parameter* listener)
{
    w.start(1, "ParameterLink").text("producerId", producerUID).integer("producerParamId", producer->getId());
    w.text("listenerId", ownerUID(listener)).integer("listenerParamId", listener->getId()).openEmpty();
}

void writeRoute(XMLLineWriter& w, const char* element, const std::string& source, const std::string& destination)
{
    w.start(1, element).text("source", source).text("destination", destination).openEmpty();
}

// The cast turns a sync source that is no Nodlet into null, which callers treat like having no
// source; module itself must not be null.
Nodlet* syncSourceModule(Nodlet* module)
{
    return dynamic_cast<Nodlet*>(module->getSyncSource());
}

} // namespace

XMLSerializer::XMLSerializer() = default;
XMLSerializer::~XMLSerializer() = default;

// Maps 0, 1 and 2 to the words of the format, so 1 gives "mute"; another value gives the empty
// text, and the attribute is then written empty rather than left out.
const char* XMLSerializer::processingModeText(int32_t mode)
{
    static const char* const texts[] = {"process", "mute", "passthrough"};
    return mode >= 0 && mode <= 2 ? texts[mode] : "";
}

// The table's order must match the signal type numbers, with SignalDiscrete as its last index; a
// number outside it gives the empty text.
const char* XMLSerializer::signalTypeText(int32_t type)
{
    static const char* const texts[] = {"samples", "midi", "magnitudes", "frequencies", "discrete"};
    // Discrete also where this build has none: a group keeps such pins.
    return type >= 0 && type <= SignalDiscrete ? texts[type] : "";
}

namespace {

// The type a save writes for a plain module: a placeholder keeps the type
// its file named.
std::string savedTypeOf(Nodlet* module)
{
    // A placeholder reports kTypeId as its own type; writing that would lose the type named in the
    // file, so the saved id takes its place.
    std::string type = module->getTypeId();
    if (type == UnknownNodlet::kTypeId) {
        if (auto* placeholder = dynamic_cast<UnknownNodlet*>(module))
            type = placeholder->getSavedTypeId();
        else
            Log::error("Smells like teen spirit. Simili unknown nodlet.");
    }
    return type;
}

// A plain module without a type, which no reader could make again: it is
// not written, nor are its links.
bool typeless(Nodlet* module)
{
    // Groups and adapters have elements of their own and need no type, so they are never typeless.
    // For the rest the answer of savedTypeOf decides, which takes in a placeholder whose file
    // named no type.
    if (dynamic_cast<DSPAdapter*>(module) || dynamic_cast<NodletGroup*>(module))
        return false;
    if (PolyphonyAdapters* adapters = PolyphonyAdapters::installed()) {
        PolyphonyAdapters::Settings settings;
        Nodlet* held = nullptr;
        if (adapters->describe(module, settings, held))
            return false;
    }
    return savedTypeOf(module).empty();
}

// The elements a save writes for the module and all it holds, the way
// saveNodlet walks it, adding to n until n passes limit.
void countSaved(Nodlet* module, size_t limit, size_t& n)
{
    // n is shared by the whole recursion, and each step down is taken only while n is at most
    // limit. The count therefore ends at limit + 1 at the most, and a huge tree is not walked to
    // its end.
    ++n;
    Nodlet* inner = nullptr;
    if (auto* adapter = dynamic_cast<DSPAdapter*>(module)) {
        inner = adapter->getGroup();
    } else if (auto* group = dynamic_cast<NodletGroup*>(module)) {
        std::vector<std::string> uids;
        group->getChildUIDs(uids);
        for (size_t i = 0; i < uids.size() && n <= limit; ++i)
            if (Nodlet* child = group->getNodlet(uids[i]))
                countSaved(child, limit, n);
        return;
    } else if (PolyphonyAdapters* adapters = PolyphonyAdapters::installed()) {
        PolyphonyAdapters::Settings settings;
        if (!adapters->describe(module, settings, inner))
            inner = nullptr;
    }
    if (inner && n <= limit)
        countSaved(inner, limit, n);
}

} // namespace

// Counts the modules below group, without group itself. Counting takes in the group, hence limit +
// 1 and the n - 1 at the end: with a limit of 3, a group of ten plain modules stops at n = 5 and
// returns 4, enough to show that the limit is passed. The largest size_t is kept as it is, since
// adding 1 would wrap to 0.
size_t XMLSerializer::savedModuleCount(NodletGroup* group, size_t limit)
{
    if (!group)
        return 0;
    size_t n = 0;
    countSaved(group, limit == std::numeric_limits<size_t>::max() ? limit : limit + 1, n);
    return n - 1;
}

bool XMLSerializer::save(NodletGroup* root, const std::string& path, NodletContext* context, bool includeMediaPool)
{
    Log::info("--Saving %s", path.c_str());
    // A file the reader refuses would be a patch lost: it is not written.
    if (savedModuleCount(root) > kMaxModules) {
        const std::string text = "The patch holds more than " + std::to_string(kMaxModules) +
                                 " modules, the most a patch may hold, and was not saved: the program could not "
                                 "open the file again. Remove modules, then save.";
        Log::error("XMLSerializer::save refused %s: more than %zu modules", path.c_str(), kMaxModules);
        UserMessenger::message(text, UserMessenger::Error);
        return false;
    }
    SafeFileWriter file(path);
    std::string error;
    saveErrorNumber = 0;
    if (!file.open(error)) {
        saveErrorNumber = file.errorNumber();
        Log::error("XMLSerializer::save failed, filestream is not good: %s (%s)", path.c_str(), error.c_str());
        UserMessenger::message(kSaveFailed, UserMessenger::Error);
        return false;
    }
    bool ok = true;
    writeDocument(file.stream(), root, context, includeMediaPool, path, ok);
    // Only a document written without failure is committed; writeDocument has already told the
    // user about its own failure, so this branch reports commit failures alone.
    if (ok && !file.commit(keepPrevious, error)) {
        saveErrorNumber = file.errorNumber();
        Log::error("XMLSerializer::save failed, filestream is not good (disk full?) %s (%s)", path.c_str(),
                   error.c_str());
        UserMessenger::message(kSaveFailed, UserMessenger::Error);
        ok = false;
    }
    Log::info("--Saving %s done", path.c_str());
    return ok;
}

// Saves to the caller's stream, with no count against kMaxModules and no commit step. The result
// is false when writing threw or the stream has failed.
bool XMLSerializer::save(NodletGroup* root, std::ostream& out, NodletContext* context, bool includeMediaPool)
{
    bool ok = true;
    writeDocument(out, root, context, includeMediaPool, "(memory)", ok);
    return ok && out.good();
}

void XMLSerializer::writeDocument(std::ostream& out, NodletGroup* root, NodletContext* context,
                                  bool includeMediaPool, const std::string& name, bool& ok)
{
    // saveSyncLinks reads this to judge sources against the whole root. It is cleared at the end,
    // so a later call outside a save falls back to its own group.
    currentRoot = root;
    // Made before the first output: its constructor gives the stream the classic locale, and the
    // writers made later over the same stream then find it set and need not change it after output
    // has begun.
    XMLLineWriter w(out);
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    w.start(0, "BoardLayout").text("xmlns:xsi", kSchemaNamespace);
    w.raw(" xsi:noNamespaceSchemaLocation='Nodlet.xsd'");
    if (mainLayout && context && context->isOffline())
        w.raw(" offline=\"true\"");
    w.real("scaleFactor", context ? canvasScale : -1.0).open();
    // An exception ends the body early but not the method: the root's end tag is still written and
    // currentRoot still cleared. Elements open inside may stay unclosed then, so ok = false is
    // what tells the callers that the text is not a whole document.
    try {
        if (includeMediaPool) {
            w.start(1, "MediaPool").open();
            std::vector<std::string> names;
            if (MediaPoolAccess* pool = MediaPoolAccess::installed())
                pool->getFileNames(names);
            for (const std::string& file : names)
                w.start(2, "MediaEntry").raw(" filename =\"" + encodeText(file) + "\" ").openEmpty();
            w.end(1, "MediaPool");
        }
        if (root)
            saveNodletGroup(out, root, 1);
        w.start(1, "Automation").text("id", "Automation").openEmpty();
        if (root) {
            saveParameterLinks(out, root, false);
            saveSyncLinks(out, root);
            saveMIDIFeedbacks(out, root);
        }
        if (root)
            saveOSCServers(out, {root});
        if (mainLayout) {
            std::map<std::string, int32_t> assignments;
            if (DSPWorkerThreadPool* pool = DSPWorkerThreadPool::existing())
                pool->saveAssignments(assignments);
            for (const auto& [uid, worker] : assignments)
                w.start(1, "MPAssign").text("nodletId", uid).integer("workerNum", worker).openEmpty();
        }
    } catch (const std::exception& e) {
        Log::error("%s %s: %s", kSaveFailed, name.c_str(), e.what());
        UserMessenger::message(kSaveFailed, UserMessenger::Error);
        ok = false;
    }
    w.end(0, "BoardLayout");
    out.flush();
    if (!out.good()) {
        // A write that failed (a full disk, a size limit) is told like any
        // other failure, once.
        if (ok) {
            Log::error("%s %s: writing failed (disk full?)", kSaveFailed, name.c_str());
            UserMessenger::message(kSaveFailed, UserMessenger::Error);
        }
        ok = false;
    }
    currentRoot = nullptr;
}

namespace {

// The module standing in for another, while it does; else null.
const StandInModule* standingIn(Nodlet* module)
{
    const auto* standIn = dynamic_cast<const StandInModule*>(module);
    return standIn && standIn->standsIn() ? standIn : nullptr;
}

} // namespace

void XMLSerializer::saveGui(std::ostream& out, Nodlet* module, int level)
{
    const int32_t type = module->getGUIType();
    NodletGUI* window = module->getGUI();
    bool shown = window && window->isShown();
    bool generic = type == Nodlet::GUIGeneric;
    // A module standing in for another has the window record it was read
    // with, whatever window it has itself.
    if (const StandInModule* standIn = standingIn(module)) {
        if (!standIn->savedWindow())
            return;
        shown = standIn->savedWindow()->shown;
        generic = standIn->savedWindow()->generic;
    } else if (type == Nodlet::GUINone) {
        return;
    }
    XMLLineWriter w(out);
    // hidden is false only when window states are saved and the window was shown: with
    // saveWindowState off, a window is written as hidden whatever its state.
    w.start(level, "Gui").raw(" state=\"normal\"").boolean("hidden", !(saveWindowState && shown));
    w.boolean("generic", generic).open();
    writeRect(w, level + 1, window ? window->getGeometry() : module->getGUIGeometry());
    w.end(level, "Gui");
}

// Writes the group's own settings first, then its children, then the cables between them and last
// its exported parameters, which name their targets by owner UID. The children go through
// saveNodlet, which comes back here for nested groups, so the recursion is as deep as the nesting.
void XMLSerializer::saveNodletGroup(std::ostream& out, NodletGroup* group, int level)
{
    XMLLineWriter w(out);
    w.start(level, "NodletGroup").text("id", group->uidRef()).text("displayName", group->getName());
    w.real("zoom", group->zoom);
    if (!group->getTypeId().empty() && group->getTypeId() != kPlainGroupType)
        w.text("type", group->getTypeId());
    w.raw(std::string(" processingMode=\"") + processingModeText(group->getProcessingMode()) + "\"");
    if (!group->author.empty())
        w.text("author", group->author);
    if (!group->displayPath.empty())
        w.text("displayPath", group->displayPath);
    w.raw(" version=\"" + std::to_string(group->versionMajor) + "." + std::to_string(group->versionMinor) + "\"");
    w.open();

    // One rectangle is written whatever the group has: the first, or a default one when there is
    // none.
    const std::vector<NodletRect>& rects = group->getGeometries();
    writeRect(w, level + 1, rects.empty() ? NodletRect{} : rects.front());
    for (int32_t direction : {int32_t(Nodlet::Inputs), int32_t(Nodlet::Outputs)}) {
        for (const PinInfo& pin : group->getConnectors(direction)) {
            w.start(level + 1, "Channel").integer("index", pin.index).text("name", pin.name);
            w.raw(direction == Nodlet::Inputs ? " direction=\"input\"" : " direction=\"output\"");
            w.raw(std::string(" type=\"") + signalTypeText(pin.type) + "\"").openEmpty();
        }
    }
    saveGui(out, group, level + 1);
    savePresetsToStreamCompressed(out, *group, level + 1);
    saveParameters(out, group, level + 1);

    std::vector<std::string> uids;
    group->getChildUIDs(uids);
    // UIDs of the children left out below. A cable from getLinks with either end in this set would
    // name a module the document does not hold, so it is dropped too.
    std::set<std::string> skipped;
    for (const std::string& uid : uids) {
        Nodlet* child = group->getNodlet(uid);
        if (child && typeless(child)) {
            Log::error("XMLSerializer: nodlet %s has no type, not saved", uid.c_str());
            skipped.insert(uid);
        } else if (child) {
            saveNodlet(out, child, level + 1);
        }
    }
    for (const Link& link : group->getLinks())
        if (!skipped.count(link.producerUID) && !skipped.count(link.listenerUID))
            saveLink(out, link, level + 1);
    // The cables of pins a module has not made yet (or took away for a
    // while) are written too: the file keeps every cable it was read with.
    for (const std::string& uid : uids)
        if (auto* keeper = dynamic_cast<PendingLinks*>(group->getNodlet(uid)))
            for (const Link& link : keeper->keptLinks(*group))
                saveLink(out, link, level + 1);

    std::vector<Parameter*> parameters;
    group->getParameters(parameters);
    for (Parameter* p : parameters) {
        // An export without a target has nothing to refer to and is not written. The GUI kind is
        // written only where it differs from the target's, so an export without it shows the same
        // kind as its target.
        auto* exported = dynamic_cast<VirtualParameter*>(p);
        if (!exported || !exported->getTarget())
            continue;
        Parameter* target = exported->getTarget();
        w.start(level + 1, "VirtualParameter").integer("id", exported->getId());
        w.text("source", ownerUID(target)).integer("param", target->getId());
        w.text("displayName", exported->getName());
        if (exported->getGUIKind() != target->getGUIKind()) {
            if (const char* kind = VirtualParameter::guiKindName(exported->getGUIKind()))
                w.text("GUI", kind);
            else
                Log::error("UNSUPPORTED GUI TYPE");
        }
        w.openEmpty();
    }
    w.end(level, "NodletGroup");
}

void XMLSerializer::saveNodlet(std::ostream& out, Nodlet* module, int level)
{
    // The special kinds are tried before the plain form, and each returns after its own writer has
    // run. Only a module that is neither a group nor a known adapter falls through to a Nodlet
    // element.
    if (auto* adapter = dynamic_cast<DSPAdapter*>(module)) {
        saveDSPAdapter(out, adapter, level);
        return;
    }
    if (auto* group = dynamic_cast<NodletGroup*>(module)) {
        saveNodletGroup(out, group, level);
        return;
    }
    if (PolyphonyAdapters* adapters = PolyphonyAdapters::installed()) {
        PolyphonyAdapters::Settings settings;
        Nodlet* held = nullptr;
        if (adapters->describe(module, settings, held)) {
            savePolyphonyAdapter(out, module, level);
            return;
        }
    }
    const std::string type = savedTypeOf(module);
    XMLLineWriter w(out);
    w.start(level, "Nodlet").text("id", module->uidRef()).text("type", type).text("displayName", module->getName());
    w.raw(std::string(" processingMode=\"") + processingModeText(module->getProcessingMode()) + "\"").open();
    for (const NodletRect& rect : module->getGeometries())
        writeRect(w, level + 1, rect);

    // Pins per direction and type, 0 for inputs and 1 for outputs. Two sample inputs and one
    // sample output give counts[0][SignalSample] = 2 and counts[1][SignalSample] = 1. The range
    // test keeps a pin type outside the table from indexing past it; such a pin is not counted.
    uint32_t counts[2][SignalDiscrete + 1] = {};
    for (int32_t direction : {0, 1})
        for (const PinInfo& pin : module->getConnectors(direction))
            if (pin.type >= 0 && pin.type <= SignalDiscrete)
                ++counts[direction][pin.type];
    w.start(level + 1, "ChannelConfig");
    w.integer("numSampleIn", counts[0][SignalSample]).integer("numSampleOut", counts[1][SignalSample]);
    w.integer("numMidiIn", counts[0][SignalMIDI]).integer("numMidiOut", counts[1][SignalMIDI]);
    w.integer("numFreqIn", counts[0][SignalFrequency]).integer("numFreqOut", counts[1][SignalFrequency]);
    w.integer("numMagIn", counts[0][SignalMagnitude]).integer("numMagOut", counts[1][SignalMagnitude]);
    // Without the discrete type only a placeholder has discrete pins (those
    // its patch saved).
    if (kSignalTypeCount > SignalDiscrete || counts[0][SignalDiscrete] != 0 || counts[1][SignalDiscrete] != 0)
        w.integer("numDiscIn", counts[0][SignalDiscrete]).integer("numDiscOut", counts[1][SignalDiscrete]);
    w.openEmpty();

    saveGui(out, module, level + 1);
    if (module->hasFlags(Nodlet::FlagPresets))
        savePresetsToStreamCompressed(out, *module, level + 1);
    saveParameters(out, module, level + 1);
    w.end(level, "Nodlet");
}

void XMLSerializer::savePolyphonyAdapter(std::ostream& out, Nodlet* adapter, int level)
{
    PolyphonyAdapters* adapters = PolyphonyAdapters::installed();
    PolyphonyAdapters::Settings settings;
    Nodlet* held = nullptr;
    if (!adapters || !adapters->describe(adapter, settings, held))
        return;
    static const char* const protections[] = {"none", "all", "lowest", "highest"};
    static const char* const priorities[] = {"arbitrary", "quietest", "closest", "oldest", "newest"};
    const int32_t protection = settings.noteProtection;
    const int32_t priority = settings.stealingPriority;
    XMLLineWriter w(out);
    w.start(level, "PolyphonyAdapter").text("id", adapter->uidRef());
    // The adapter is written under the name of the module it holds, and under its own only when it
    // holds none.
    w.text("displayName", held ? held->getName() : adapter->getName());
    w.raw(std::string(" processingMode=\"") + processingModeText(adapter->getProcessingMode()) + "\"");
    w.boolean("retrigger", settings.retrigger);
    // Both settings become words by index, a priority of 3 giving "oldest"; a number outside its
    // table gives an empty attribute instead of reading past the end.
    w.raw(std::string(" noteProtection=\"") + (protection >= 0 && protection <= 3 ? protections[protection] : "") +
          "\"");
    w.raw(std::string(" stealingPriority=\"") + (priority >= 0 && priority <= 4 ? priorities[priority] : "") +
          "\"");
    w.integer("polyphony", settings.polyphony).open();
    writeAdapterData(w, level + 1, *adapter);
    if (auto* group = dynamic_cast<NodletGroup*>(held))
        saveNodletGroup(out, group, level + 1);
    else if (held)
        saveNodlet(out, held, level + 1);
    w.end(level, "PolyphonyAdapter");
}

void XMLSerializer::saveDSPAdapter(std::ostream& out, DSPAdapter* adapter, int level)
{
    // May be null, in which case the sizes and the rate below are written as 0.
    const DSPInfo* inner = adapter->getInnerSettings();
    XMLLineWriter w(out);
    w.start(level, "DSPAdapter").text("id", adapter->uidRef());
    w.raw(std::string(" processingMode=\"") + processingModeText(adapter->getProcessingMode()) + "\"");
    w.text("displayName", adapter->getName());
    w.integer("bufferSize", inner ? inner->bufferSize : 0).integer("sampleRate", inner ? inner->intSampleRate : 0);
    if (adapter->isResampling())
        w.real("sampleRateMultiplier", adapter->getRateFactor());
    w.integer("fftWindowSize", inner ? inner->fftSize : 0).integer("fftOverlap", inner ? inner->fftOverlap : 0);
    w.raw(" resamplingAlgorithm=\"default\"").open();
    writeAdapterData(w, level + 1, *adapter);
    if (NodletGroup* group = adapter->getGroup())
        saveNodletGroup(out, group, level + 1);
    w.end(level, "DSPAdapter");
}

void XMLSerializer::saveParameters(std::ostream& out, Nodlet* module, int level)
{
    XMLLineWriter w(out);
    std::vector<Parameter*> parameters;
    module->getParameters(parameters);
    const StandInModule* standIn = standingIn(module);
    for (Parameter* p : parameters) {
        // The list may hold parameters that belong to another module; they are left to their
        // owner's own pass, so a value is not written under the wrong module.
        if (!p->isSaveable() || p->getOwner() != module)
            continue;
        std::string value;
        p->getValueString(value);
        w.start(level, "Parameter").integer("id", p->getId());
        // A module standing in for another writes what its patch held, a
        // bound in the digits it was written with (the plug-in's range is
        // not known here, so any bound is taken).
        const StandInModule::Attributes saved = standIn ? standIn->savedAttributes(*p) : StandInModule::Attributes{};
        constexpr double kLowest = std::numeric_limits<double>::lowest();
        constexpr double kHighest = std::numeric_limits<double>::max();
        // With a saved bound the range is opened to all finite doubles, so six digits that read
        // back differently give way to the fewest that return the bound itself: 1234567 would
        // become 1.23457e+06, which reads as 1234570, and is written as 1234567. Without a saved
        // bound the parameter's own range decides whether the longer form is needed.
        w.userBound("userMin", saved.userMin.value_or(p->getUserMin()), saved.userMin ? kLowest : p->getMin(),
                    saved.userMin ? kHighest : p->getMax(), false);
        w.userBound("userMax", saved.userMax.value_or(p->getUserMax()), saved.userMax ? kLowest : p->getMin(),
                    saved.userMax ? kHighest : p->getMax(), true);
        w.boolean("lockedForRandom", saved.lockedForRandom.value_or(p->isLockedForRandom()));
        w.real("mutationFactor", saved.mutationFactor.value_or(p->getMutationFactor()));
        w.openWithText("Parameter", value);
    }
    for (const std::string& name : module->getPropertyKeys())
        writeCustomData(w, level, name, module->getProperty(name));
}

void XMLSerializer::saveLink(std::ostream& out, const Link& link, int level)
{
    XMLLineWriter w(out);
    w.start(level, "Link").text("producerId", link.producerUID).integer("producerChannel", link.producerOutput);
    w.text("listenerId", link.listenerUID).integer("listenerChannel", link.listenerInput).openEmpty();
}

void XMLSerializer::saveParameterLinks(std::ostream& out, NodletGroup* root, bool selectionMode)
{
    (void)selectionMode;
    ParameterPool* pool = ParameterPool::existing();
    if (!pool || !root)
        return;
    std::set<const Nodlet*> inside;
    collectInside(root, inside);
    std::vector<ParameterLink> links;
    for (const ParameterLink& link : pool->getLinks()) {
        if (!link.producer || !link.listener)
            continue;
        Nodlet* producer = link.producer->getOwnerModule();
        Nodlet* listener = link.listener->getOwnerModule();
        // Both ends must lie in the saved tree; a link leading out of it would name a module the
        // document does not hold.
        if (!inside.count(producer) || !inside.count(listener))
            continue;
        // Links into a MIDI device are dropped only for listener ids of 0 and up; one with a
        // negative id is still written.
        if (isMIDIDevice(listener) && link.listener->getId() >= 0)
            continue;
        // An exported parameter and its target are already tied by the VirtualParameter element,
        // so their link is not written a second time.
        if (isExportPair(link.producer, link.listener))
            continue;
        links.push_back(link);
    }
    // One producer module's lines together, by ascending parameter id;
    // links of one parameter in the order they were made.
    std::stable_sort(links.begin(), links.end(), [](const ParameterLink& a, const ParameterLink& b) {
        // UIDs compare as text, so "10" comes before "9", while parameter ids compare as numbers.
        // Links with equal keys rely on the stable sort; a plain one could shuffle them.
        const std::string ua = ownerUID(a.producer);
        const std::string ub = ownerUID(b.producer);
        if (ua != ub)
            return ua < ub;
        return a.producer->getId() < b.producer->getId();
    });
    XMLLineWriter w(out);
    for (const ParameterLink& link : links)
        writeParameterLink(w, ownerUID(link.producer), link.producer, link.listener);
}

void XMLSerializer::saveSyncLinks(std::ostream& out, NodletGroup* group)
{
    // During a save the whole root counts as inside, so a source elsewhere in the patch still
    // qualifies when group is only a part of it.
    std::set<const Nodlet*> inside;
    collectInside(currentRoot ? currentRoot : group, inside);
    saveSyncLinksOf(out, group, inside);
}

// Walks depth first with a stack of its own rather than by recursion. Children are pushed in
// reverse so that they are popped in order, and a module's inner modules go on top, ahead of its
// siblings: with A holding A1, and B after A, the visits run A, A1, B. The group itself is not
// visited, and a source that is not in the set is left out.
void XMLSerializer::saveSyncLinksOf(std::ostream& out, NodletGroup* group, const std::set<const Nodlet*>& inside)
{
    XMLLineWriter w(out);
    std::vector<Nodlet*> stack;
    innerModules(group, stack);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        Nodlet* module = stack.back();
        stack.pop_back();
        if (Nodlet* source = syncSourceModule(module); source && inside.count(source))
            writeRoute(w, "SyncLink", source->uidRef(), module->uidRef());
        std::vector<Nodlet*> inner;
        innerModules(module, inner);
        stack.insert(stack.end(), inner.rbegin(), inner.rend());
    }
}

// Visits modules in the order saveSyncLinksOf does. A live device's routes come from the routing,
// a placeholder's from the data it kept.
void XMLSerializer::saveMIDIFeedbacks(std::ostream& out, NodletGroup* group)
{
    XMLLineWriter w(out);
    MIDIFeedbackRouting* routing = MIDIFeedbackRouting::installed();
    std::vector<Nodlet*> stack;
    innerModules(group, stack);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        Nodlet* module = stack.back();
        stack.pop_back();
        if (routing && routing->isMIDIDevice(module)) {
            std::vector<Nodlet*> attached;
            routing->getAttachedModules(module, attached);
            for (Nodlet* destination : attached)
                if (destination)
                    writeRoute(w, "MIDIFeedback", module->uidRef(), destination->uidRef());
        } else if (auto* placeholder = dynamic_cast<UnknownNodlet*>(module)) {
            auto kept = placeholder->getExtraData().find("MIDIFeedback");
            if (kept != placeholder->getExtraData().end()) {
                // The kept routes are a comma list of source and destination by turns. The step of
                // two with i + 1 < size drops an unpaired last entry: a,b,c,d,e gives a to b and c
                // to d. A pair with a UID that resolves to no module is left out.
                std::vector<std::string> uids;
                PSimpleStringTokenizer(kept->second, ",", uids);
                for (size_t i = 0; i + 1 < uids.size(); i += 2)
                    if (findNodletByUID(uids[i]) && findNodletByUID(uids[i + 1]))
                        writeRoute(w, "MIDIFeedback", uids[i], uids[i + 1]);
            }
        }
        std::vector<Nodlet*> inner;
        innerModules(module, inner);
        stack.insert(stack.end(), inner.rbegin(), inner.rend());
    }
}

namespace {
// One running total over all WrittenParameterLinks. Nothing here resets it, so a caller measures a
// stretch of work by the difference of two readings.
uint64_t writtenLinkComparisons = 0;
} // namespace

bool WrittenParameterLinks::Before::operator()(const Key& a, const Key& b) const
{
    ++writtenLinkComparisons;
    return a < b;
}

uint64_t WrittenParameterLinks::comparisons()
{
    return writtenLinkComparisons;
}

// Identifies a link by owner UIDs and parameter ids, not by pointers, so the same link met in a
// module's table and in the pool gives one key. Both ends must be non-null;
// saveSelectionParameterLinks tests that before it asks.
WrittenParameterLinks::Key WrittenParameterLinks::keyOf(const ParameterLink& link)
{
    return {ownerUID(link.producer), link.producer->getId(), ownerUID(link.listener), link.listener->getId()};
}

bool WrittenParameterLinks::holds(const ParameterLink& link) const
{
    return keys_.count(keyOf(link)) > 0;
}

void WrittenParameterLinks::note(const ParameterLink& link)
{
    keys_.insert(keyOf(link));
}

namespace {

// A voice an adapter cloned from its first voice, or a module inside one:
// a clone is a group that no group holds as its child and no adapter marks.
// The first voice's tables reach the clones through entries the link pool
// never sees; the clones are made again wherever the adapter is built, so
// those entries are not written.
bool isInClonedVoice(Nodlet* module)
{
    // Climbs from the module through its parents. A marked group is passed over, as is one without
    // a parent. A clone shows itself when its parent, asked for the clone's UID, returns null or
    // another group, so the lookup has to compare pointers and not just test for null. A null
    // module gives false.
    for (Nodlet* at = module; at; at = at->getParentGroup()) {
        auto* group = dynamic_cast<NodletGroup*>(at);
        if (!group || group->polyphonyMarked || group->wrapperMarked)
            continue;
        NodletGroup* parent = group->getParentGroup();
        if (parent && parent->getNodlet(group->uidRef()) != group)
            return true;
    }
    return false;
}

} // namespace

// Writes links module by module: the module's own table first, then with deduplicate the pool's
// links of the same module, then the inner modules by recursion. The order matters, as a link
// noted from the table is refused when the pool offers it again.
void XMLSerializer::saveSelectionParameterLinks(std::ostream& out, Nodlet* module, bool deduplicate,
                                                WrittenParameterLinks* written)
{
    if (!module)
        return;
    // Deduplicating, every module inside is looked up in the pool too (a
    // link from outside to a module inside a group or an adapter's voice
    // lives in its producer's table only), so each link is noted once.
    WrittenParameterLinks local;
    // The address goes down the recursion, so local serves the whole walk of one outer call. A
    // caller that passes the same set for several modules extends the check across all of them.
    if (deduplicate && !written)
        written = &local;
    XMLLineWriter w(out);
    auto passes = [&](const ParameterLink& link) {
        if (!link.producer || !link.listener || isExportPair(link.producer, link.listener))
            return false;
        // Stricter than saveParameterLinks: a link into a MIDI device is refused whatever the
        // listener's parameter id.
        if (isMIDIDevice(link.listener->getOwnerModule()) || isInClonedVoice(link.listener->getOwnerModule()))
            return false;
        return !(deduplicate && written && written->holds(link));
    };
    // The module's own table: an adapter also answers its group's pairs,
    // which the group writes itself below.
    std::vector<ParameterSource::LinkPair> own;
    // The qualified name calls the base version even when the module overrides it, which keeps out
    // the group's pairs an adapter would add.
    module->ParameterSource::getAllLinks(own);
    for (const auto& [producer, listener] : own) {
        const ParameterLink link{producer, listener};
        if (!passes(link))
            continue;
        writeParameterLink(w, module->uidRef(), producer, listener);
        if (deduplicate && written)
            written->note(link);
    }
    if (deduplicate) {
        if (ParameterPool* pool = ParameterPool::existing()) {
            std::vector<ParameterLink> links;
            pool->getLinksOf(module, links);
            for (const ParameterLink& link : links) {
                if (!passes(link))
                    continue;
                // The pool can return links whose producer belongs to another module, so the
                // producer's UID is looked up and not taken from module.
                writeParameterLink(w, ownerUID(link.producer), link.producer, link.listener);
                written->note(link);
            }
        }
    }
    std::vector<Nodlet*> inner;
    innerModules(module, inner);
    for (Nodlet* child : inner)
        saveSelectionParameterLinks(out, child, deduplicate, written);
}

void XMLSerializer::saveSelectionSyncLinks(std::ostream& out, Nodlet* module)
{
    if (!module)
        return;
    XMLLineWriter w(out);
    // There is no test against a set of modules here: the source is written even when it lies
    // outside the module, unlike in saveSyncLinksOf.
    if (Nodlet* source = syncSourceModule(module))
        writeRoute(w, "SyncLink", source->uidRef(), module->uidRef());
    std::vector<Nodlet*> inner;
    innerModules(module, inner);
    for (Nodlet* child : inner)
        saveSelectionSyncLinks(out, child);
}

void XMLSerializer::saveSelectionMIDIFeedbacks(std::ostream& out, Nodlet* module)
{
    if (!module)
        return;
    XMLLineWriter w(out);
    MIDIFeedbackRouting* routing = MIDIFeedbackRouting::installed();
    if (routing && routing->isMIDIDevice(module)) {
        std::vector<Nodlet*> others;
        // For a receiver the routes run towards it, so module is the destination; for any other
        // device module is the source of the routes to its attached modules.
        if (routing->isFeedbackReceiver(module)) {
            routing->getFeedbackSources(module, others);
            for (Nodlet* source : others)
                if (source)
                    writeRoute(w, "MIDIFeedback", source->uidRef(), module->uidRef());
        } else {
            routing->getAttachedModules(module, others);
            for (Nodlet* destination : others)
                if (destination)
                    writeRoute(w, "MIDIFeedback", module->uidRef(), destination->uidRef());
        }
    }
    std::vector<Nodlet*> inner;
    innerModules(module, inner);
    for (Nodlet* child : inner)
        saveSelectionMIDIFeedbacks(out, child);
}

// Serves a whole patch, passed as its root, and a list of several modules alike. A server is
// written with only those routed modules that lie inside them, and not at all when none does.
void XMLSerializer::saveOSCServers(std::ostream& out, const std::vector<Nodlet*>& modules)
{
    OSCRouting* osc = OSCRouting::installed();
    if (!osc)
        return;
    std::set<const Nodlet*> inside;
    for (Nodlet* module : modules)
        collectInside(module, inside);
    XMLLineWriter w(out);
    std::vector<int32_t> servers;
    osc->getServers(servers);
    for (int32_t id : servers) {
        std::vector<std::string> routed;
        osc->getRoutedModules(routed, id);
        std::vector<std::string> chosen;
        // A UID that resolves to nothing yields null, which collectInside never stores, so it is
        // left out.
        for (const std::string& uid : routed)
            if (inside.count(findNodletByUID(uid)))
                chosen.push_back(uid);
        std::string name;
        std::string address;
        uint32_t port = 0;
        if (chosen.empty() || !osc->getServer(id, name, address, port))
            continue;
        w.start(1, "OSCServer").text("name", name).text("ipAddress", address);
        w.integer("portNumber", port).open();
        for (const std::string& uid : chosen)
            w.start(2, "OSCExport").text("nodletID", uid).openEmpty();
        w.end(1, "OSCServer");
    }
}

} // namespace tarvik
