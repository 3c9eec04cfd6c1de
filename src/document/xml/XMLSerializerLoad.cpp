/*
 * Builds a NodletGroup tree from patch XML, together with its media entries, parameter and sync
 * links, MIDI feedback, OSC routes and worker assignments. load and loadText parse the text and
 * hand it to build, which refuses an oversized patch, resets the per-load state and has
 * buildBoardLayout walk the root's children in file order. Link elements look their modules up by
 * uid through translate and findNodletByUID, so a link takes effect only if its modules can be
 * found by then. A failed load returns null and leaves loadError, notAPatch and loadErrorLine for
 * loadFailureText. Media files are tried at their saved path, then in known folders, then by
 * asking the user.
 */
#include "document/xml/XMLSerializer.h"

#include "document/MIDIFeedbackRouting.h"
#include "document/MediaPoolAccess.h"
#include "document/OSCRouting.h"
#include "document/ProgressListener.h"
#include "document/UserQuestions.h"
#include "document/xml/XMLInput.h"
#include "util/XmlReading.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/NodletContext.h"
#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/sync/SyncSource.h"
#include "model/registry/UnknownNodlet.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "platform/preferences/Settings.h"
#include "util/StringTools.h"

#include <cstring>
#include <sys/stat.h>
#include <tinyxml2.h>

namespace tarvik {

using tinyxml2::XMLElement;

namespace {

// The file-name part of a saved media name: after the last "/", else after
// the last "\" (names saved on another system), else empty.
// The module elements (modules, groups, adapters) at every depth below
// root, counting no further than limit + 1.
size_t countModules(const XMLElement& root, size_t limit)
{
    // An explicit stack replaces recursion, so nesting depth costs heap and not call stack. The
    // limit is tested once per parent: the children of one element are counted to the end, so the
    // result tells whether the limit was passed, not by how much. root itself is not counted.
    size_t count = 0;
    std::vector<const XMLElement*> pending{&root};
    while (!pending.empty() && count <= limit) {
        const XMLElement* element = pending.back();
        pending.pop_back();
        for (const XMLElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (named(*e, "Nodlet") || named(*e, "NodletGroup") || named(*e, "PolyphonyAdapter") ||
                named(*e, "DSPAdapter"))
                ++count;
            // Elements without children are not pushed, which keeps the stack to those that could
            // hold more modules.
            if (!e->NoChildren())
                pending.push_back(e);
        }
    }
    return count;
}

std::string baseNameOf(const std::string& name)
{
    // "C:\samples\tone.wav" gives "tone.wav". A plain "tone.wav" has no separator and gives "",
    // which insideFolder then turns into no place at all.
    std::string base;
    if (name.find('/') != std::string::npos)
        wrap_FilenameFilename(name, base, false);
    else if (const size_t back = name.rfind('\\'); back != std::string::npos)
        base = name.substr(back + 1);
    return base;
}

// A path a patch may name for loading: a regular file (never a device, a
// pipe or a folder, which could block or flood the load).
bool isRegularFile(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file passes and a link to a folder does
    // not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A saved media name looked for inside a folder: folder, "/" and the name
// without leading separators; "" when the name is empty or has a ".." step
// (after either separator), which could leave the folder.
std::string insideFolder(const std::string& folder, const std::string& name)
{
    // Leading separators go first so that an absolute saved name becomes relative:
    // "/samples/a.wav" in "/base" gives "/base/samples/a.wav". A name made only of separators has
    // no start and yields "".
    const size_t start = name.find_first_not_of("/\\");
    if (folder.empty() || start == std::string::npos)
        return std::string();
    const std::string relative = name.substr(start);
    size_t from = 0;
    // Whole steps are compared, so "a..b" passes and "x/../y" is refused. from moves one past each
    // separator; after the last step end equals the size, from becomes size + 1 and the loop ends.
    while (from <= relative.size()) {
        size_t end = relative.find_first_of("/\\", from);
        if (end == std::string::npos)
            end = relative.size();
        const std::string step = relative.substr(from, end - from);
        if (step == "..")
            return std::string();
        from = end + 1;
    }
    return folder + "/" + relative;
}

} // namespace

std::string XMLSerializer::translate(const std::string& uid) const
{
    // An unknown uid comes back unchanged. The selection loader relies on this: a result that
    // differs from its input marks a module that was given a new uid in this load.
    auto it = uidReplacements.find(uid);
    return it == uidReplacements.end() ? uid : it->second;
}

std::unique_ptr<NodletGroup> XMLSerializer::load(const std::string& path, NodletContext* ctx,
                                                 std::vector<Nodlet*>* windows)
{
    Log::info("XMLSerializer::load in");
    Log::info("--Loading %s", path.c_str());
    tinyxml2::XMLDocument document;
    std::string error;
    std::unique_ptr<NodletGroup> root;
    // The patch's folder is set before parsing because loadFromKnownFolders searches beside the
    // patch while the media pool is being built.
    patchFolder_.clear();
    wrap_FilenamePath(path, patchFolder_);
    if (!XMLInput::parseFile(path, document, error)) {
        // A parse failure never reaches build, so takeParseError has to set the error fields that
        // build would otherwise reset and fill.
        takeParseError(document, error);
        Log::error("XMLSerializer::load %s: %s", path.c_str(), error.c_str());
    } else {
        root = build(document, ctx, windows);
        if (!root)
            Log::error("XMLSerializer::load %s: %s", path.c_str(), loadError.c_str());
    }
    Log::info("XMLSerializer::load out");
    Log::info("--Loading %s done!", path.c_str());
    return root;
}

std::unique_ptr<NodletGroup> XMLSerializer::loadText(const std::string& text, NodletContext* ctx,
                                                     std::vector<Nodlet*>* windows)
{
    tinyxml2::XMLDocument document;
    std::string error;
    // Text has no folder of its own. With patchFolder_ empty, insideFolder returns "" for the
    // places beside the patch and they are skipped, where a folder left from an earlier load would
    // be searched by mistake.
    patchFolder_.clear();
    if (!XMLInput::parseText(text, document, error)) {
        takeParseError(document, error);
        Log::error("XMLSerializer::load: %s", error.c_str());
        return nullptr;
    }
    return build(document, ctx, windows);
}

void XMLSerializer::takeParseError(const tinyxml2::XMLDocument& document, const std::string& error)
{
    loadError = error;
    // Text that is not XML is no patch; a file that cannot be read, is too
    // large or nests too deep may well be one.
    const tinyxml2::XMLError id = document.ErrorID();
    // An error with XML_SUCCESS comes from outside the XML parser. It and the depth limit leave
    // notAPatch false, unless the text was simply empty.
    notAPatch = (id != tinyxml2::XML_SUCCESS && id != tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) ||
                error == kEmptyXmlText;
    // A line number is kept only when the parser itself rejected the text; 0 means no line is
    // known and loadFailureText leaves it out.
    loadErrorLine = notAPatch && id != tinyxml2::XML_SUCCESS ? document.ErrorLineNum() : 0;
}

std::string XMLSerializer::loadFailureText(const std::string& path) const
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!notAPatch)
        return "Cannot open " + name + ": " + loadError;
    std::string text = name + " is not a Nodlet patch";
    if (loadErrorLine > 0)
        text += " (line " + std::to_string(loadErrorLine) + ")";
    return text;
}

std::unique_ptr<NodletGroup> XMLSerializer::build(tinyxml2::XMLDocument& document, NodletContext* ctx,
                                                  std::vector<Nodlet*>* windows)
{
    // These two are cleared before the first check so that an earlier failure cannot colour this
    // one. loadError is cleared later, by buildBoardLayout when it succeeds.
    notAPatch = false;
    loadErrorLine = 0;
    const XMLElement* root = document.RootElement();
    if (!root) {
        loadError = "the file holds no element";
        notAPatch = true;
        return nullptr;
    }
    // A file of more modules than a patch may hold would take the machine's
    // memory and minutes before anything showed: it is refused whole.
    // The patch's own top group is not counted.
    size_t topGroups = 0;
    for (const XMLElement* e = root->FirstChildElement("NodletGroup"); e; e = e->NextSiblingElement("NodletGroup"))
        ++topGroups;
    // The top groups are added to the limit and taken off the result. The root's children are
    // counted in the first pass whatever the limit, so the count is at least topGroups and the
    // unsigned subtraction cannot wrap.
    const size_t modules = countModules(*root, kMaxModules + topGroups) - topGroups;
    if (modules > kMaxModules) {
        loadError = "the patch holds more than " + std::to_string(kMaxModules) +
                    " modules, the most a patch may hold";
        return nullptr;
    }
    useCache = true;
    context = ctx;
    windowsToShow = windows;
    // Results of an earlier load must go before building starts: a leftover uid replacement would
    // make translate send this patch's links to another module, and a leftover media rename would
    // outlive its patch.
    uidReplacements.clear();
    builtUIDs.clear();
    missingTypes.clear();
    mediaMoved = false;
    mediaRenames.clear();
    modulesBuilt_ = 0;
    // Null for small patches, or when shown() returns no listener; the code below and moduleBuilt
    // test for that before reporting.
    progress_ = modules >= kProgressFromModules ? ProgressListener::shown() : nullptr;
    if (progress_)
        progress_->begin("Loading patch", "Building " + std::to_string(modules) + " modules",
                         static_cast<int64_t>(modules), ProgressListener::Look::Timed);
    std::unique_ptr<NodletGroup> built = buildBoardLayout(*root);
    if (progress_) {
        progress_->update(static_cast<int64_t>(modules), "");
        progress_->end();
        // Dropped once ended, so a later moduleBuilt call cannot update a progress display that is
        // already closed.
        progress_ = nullptr;
    }
    return built;
}

// Shows one warning with a line per missing type. With a naming limit of 3, five modules a to e of
// type T would read "a, b, c and 2 more (T)". Modules with empty names are neither listed nor
// counted, and if all are empty the line holds just the type. It says nothing when missingTypes is
// empty.
void XMLSerializer::tellMissingTypes() const
{
    if (missingTypes.empty())
        return;
    std::string text = kMissingTypes;
    for (const auto& [type, modules] : missingTypes) {
        std::string names;
        size_t named = 0;
        for (const std::string& name : modules) {
            if (name.empty())
                continue;
            // named goes on counting past the limit, because the surplus gives the number in "and
            // N more".
            if (named < kMaxNamedModules)
                names += (named == 0 ? "" : ", ") + name;
            ++named;
        }
        if (named > kMaxNamedModules)
            names += " and " + std::to_string(named - kMaxNamedModules) + " more";
        text += "\n" + (names.empty() ? type : names + " (" + type + ")");
    }
    UserMessenger::message(text, UserMessenger::Warning);
}

void XMLSerializer::moduleBuilt()
{
    constexpr int64_t kModulesPerUpdate = 100;
    // The test of progress_ comes first, so modulesBuilt_ advances only while progress is shown.
    if (progress_ && ++modulesBuilt_ % kModulesPerUpdate == 0)
        progress_->update(modulesBuilt_, "");
}

std::unique_ptr<NodletGroup> XMLSerializer::buildBoardLayout(const XMLElement& root)
{
    Log::info("XMLSerializer::load Building DOC in");
    std::unique_ptr<NodletGroup> result;
    // A well-formed document with another root element is reported as not a patch, with the line
    // of that root.
    if (!named(root, "BoardLayout")) {
        loadError = std::string("not a patch (root element ") + root.Name() + ")";
        notAPatch = true;
        loadErrorLine = root.GetLineNum();
        Log::info("XMLSerializer::load Building DOC out");
        return result;
    }
    const char* offline = root.Attribute("offline");
    // Only the exact text "true" counts; an absent attribute or any other spelling gives false.
    fileOffline = offline && std::strcmp(offline, "true") == 0;
    if (const char* scale = root.Attribute("scaleFactor")) {
        double value = 0;
        // The value is parsed into a local first, so fileScaleFactor keeps what it had when the
        // attribute is missing or PStrtod rejects it.
        if (PStrtod(scale, value))
            fileScaleFactor = value;
    }
    Log::info("read ScaleFactor %g", fileScaleFactor);

    // Elements are handled in one pass with no later retry. A link, MIDI feedback or worker
    // assignment placed before the group that holds its modules would find nothing and be dropped,
    // so a writer must put the group first.
    for (const XMLElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (named(*e, "NodletGroup")) {
            // buildNodletGroup returns a raw pointer and result takes ownership. If the root holds
            // several groups, the last one built is returned and the one before it is deleted
            // here.
            if (NodletGroup* group = buildNodletGroup(*e, nullptr))
                result.reset(group);
        } else if (named(*e, "MediaPool")) {
            buildMediaPool(*e);
        } else if (named(*e, "ParameterLink")) {
            buildParameterLink(*e);
        } else if (named(*e, "SyncLink")) {
            buildSyncLink(*e);
        } else if (named(*e, "MIDIFeedback")) {
            buildMIDIFeedback(*e);
        } else if (named(*e, "OSCServer")) {
            buildOSCServer(*e);
        } else if (named(*e, "MPAssign")) {
            buildWorkerAssignment(*e);
        }
    }
    if (!result) {
        loadError = "the file holds no patch";
        notAPatch = true;
    } else
        loadError.clear();
    Log::info("XMLSerializer::load Building DOC out");
    return result;
}

namespace {

// NotFound is deliberately not a failure here: it starts a search for the file, while these two
// codes mean that a file was there and could not be used.
bool failedLoad(int result)
{
    return result == MediaPoolAccess::Failed || result == MediaPoolAccess::FailedFormat;
}

// Tells "nothing there" from "there but unusable". A folder or device at the path gives Failed, so
// buildMediaPool reports it and does not search elsewhere; a path with nothing behind it gives
// NotFound, which does start the search.
int loadMediaEntry(MediaPoolAccess& pool, const std::string& path)
{
    if (!isRegularFile(path)) {
        if (wrap_FileExists(path)) {
            Log::error("Media entry %s is not a regular file; not loaded", path.c_str());
            return MediaPoolAccess::Failed;
        }
        return MediaPoolAccess::NotFound;
    }
    return pool.loadFile(path);
}

// The ends of a saved media name, shortest first: "tone.wav", then
// "samples/tone.wav", and so on up to the whole name.
std::vector<std::string> nameEnds(const std::string& name)
{
    // "/old/samples/tone.wav" gives "tone.wav", "samples/tone.wav" and "old/samples/tone.wav". The
    // scan stops at a separator in position 0, so a leading one is never part of an end. A
    // trailing separator leaves an empty end, which is not added.
    std::vector<std::string> ends;
    size_t at = name.size();
    while (at > 0) {
        const size_t separator = name.find_last_of("/\\", at - 1);
        const size_t start = separator == std::string::npos ? 0 : separator + 1;
        if (start < name.size())
            ends.push_back(name.substr(start));
        if (separator == std::string::npos)
            break;
        at = separator;
    }
    return ends;
}

} // namespace

// Loads the file found at path in place of the saved name. On NotFound or failure it passes the
// code on and records nothing; on success it sets mediaMoved if the path differs and maps the old
// pool name to the new one in mediaRenames.
int XMLSerializer::loadMovedMedia(MediaPoolAccess& pool, const std::string& name, const std::string& path)
{
    // The name the patch's modules know the entry by, before the file found
    // for it takes a name of its own.
    const std::string known = pool.makeUniqueName(name);
    const int result = loadMediaEntry(pool, path);
    if (result == MediaPoolAccess::NotFound || failedLoad(result))
        return result;
    // Once set, the flag stays set for the rest of the load, whatever later entries do.
    mediaMoved = mediaMoved || path != name;
    const std::string given = pool.makeUniqueName(path);
    if (!known.empty() && !given.empty() && known != given)
        mediaRenames[known] = given;
    return result;
}

int XMLSerializer::loadFromKnownFolders(MediaPoolAccess& pool, const std::string& name)
{
    // For "/old/samples/tone.wav" with media folder /m, base folder /b and patch folder /p, the
    // order is /m/tone.wav, /b/old/samples/tone.wav, /p/tone.wav, /p/samples/tone.wav,
    // /p/old/samples/tone.wav.
    std::vector<std::string> places;
    // Looked for by file name in the media folder, by the whole name inside
    // the base folder, and by the name's ends beside the patch; never
    // outside these folders.
    std::string mediaDir;
    // The setting is read anew for each entry, because buildMediaPool changes it when the user
    // picks a file. One choice can so settle later entries that lie in the same folder.
    readConfigStringValue("Application.mediaDir", mediaDir);
    places.push_back(insideFolder(mediaDir, baseNameOf(name)));
    std::string baseDir;
    readConfigStringValue("Application.baseDir", baseDir);
    places.push_back(insideFolder(baseDir, name));
    for (const std::string& end : nameEnds(name))
        places.push_back(insideFolder(patchFolder_, end));
    for (const std::string& place : places) {
        // A place equal to the saved name was already tried by buildMediaPool before it came here.
        if (place.empty() || place == name)
            continue;
        // The first place that holds something decides, even when loading it fails; only NotFound
        // moves on to the next.
        const int result = loadMovedMedia(pool, name, place);
        if (result != MediaPoolAccess::NotFound)
            return result;
    }
    return MediaPoolAccess::NotFound;
}

// Entries are loaded in file order, each through up to three stages: the saved path, the known
// folders, and a file dialog. Two flags carry the user's answer from one entry to the next.
// Without an installed pool the element is ignored.
void XMLSerializer::buildMediaPool(const XMLElement& element)
{
    MediaPoolAccess* pool = MediaPoolAccess::installed();
    if (!pool)
        return;
    bool search = true;
    bool ask = true;
    std::vector<std::string> missing;
    // A missing entry takes its name where the file lists it: names go out
    // in saved order, so a later file of the same file name cannot take the
    // name modules know the missing one by.
    auto noteMissing = [&](const std::string& name) {
        pool->noteMissing(name);
        missing.push_back(name);
    };
    for (const XMLElement* e = element.FirstChildElement("MediaEntry"); e; e = e->NextSiblingElement("MediaEntry")) {
        if (!XMLInput::has(*e, "filename"))
            continue;
        const std::string name = XMLInput::text(*e, "filename");
        const int result = loadMediaEntry(*pool, name);
        if (search && result == MediaPoolAccess::NotFound) {
            if (loadFromKnownFolders(*pool, name) != MediaPoolAccess::NotFound)
                continue;
            // The question is put once per load. After a yes, each further entry not found opens
            // its own dialog directly. After a no, search is false and later entries are noted as
            // missing at once, without a look in the known folders either.
            if (ask) {
                ask = false;
                if (!UserQuestions::ask("Cannot find some Mediapool files. Browse for them?", "Tarvik Nodlet")) {
                    search = false;
                    noteMissing(name);
                    continue;
                }
            }
            const std::string base = baseNameOf(name);
            std::string mediaDir;
            readConfigStringValue("Application.mediaDir", mediaDir);
            std::string chosen;
            // The dialog starts in the media folder only if that folder still exists; otherwise it
            // gets an empty folder.
            const std::string folder = wrap_FileExists(mediaDir) ? mediaDir : std::string();
            if (UserQuestions::choose("Locate media file: " + base, folder, base, chosen)) {
                std::string chosenFolder;
                wrap_FilenamePath(chosen, chosenFolder);
                // Stored before the chosen file is loaded, so the folder is remembered even if
                // that file turns out to be unusable.
                writeConfigStringValue("Application.mediaDir", chosenFolder);
                const int found = loadMovedMedia(*pool, name, chosen);
                if (failedLoad(found))
                    UserMessenger::message("Unable to load: " + name, UserMessenger::Error);
                // A chosen file that cannot be loaded leaves the entry missing under its saved
                // name, just as a cancelled dialog does.
                if (found == MediaPoolAccess::NotFound || failedLoad(found))
                    noteMissing(name);
            } else {
                noteMissing(name);
            }
        } else if (result == MediaPoolAccess::NotFound) {
            noteMissing(name);
        } else if (failedLoad(result)) {
            UserMessenger::message("Unable to load: " + name, UserMessenger::Error);
        }
    }
    // Every reference stays: modules go on naming a missing file and the
    // next save writes it back, so it can be put back or chosen again.
    if (missing.empty())
        return;
    std::string list;
    for (const std::string& name : missing)
        list += "\n" + name;
    UserMessenger::message("These media files could not be found; they stay in the media pool as missing files:"
                               + list,
                           UserMessenger::Warning);
}

// Links two parameters of modules already built. Either end may be an UnknownNodlet, which has no
// parameters of its own type to offer; it creates one for the saved id so that the link still has
// two ends. If a known module lacks the parameter, no link is made.
void XMLSerializer::buildParameterLink(const XMLElement& element)
{
    Nodlet* producer = findNodletByUID(translate(XMLInput::text(element, "producerId")));
    Nodlet* listener = findNodletByUID(translate(XMLInput::text(element, "listenerId")));
    if (!producer || !listener) {
        Log::error("Cannot find either the producer or the listener of this paramlink");
        return;
    }
    const int producerId = static_cast<int>(XMLInput::integer(element, "producerParamId"));
    const int listenerId = static_cast<int>(XMLInput::integer(element, "listenerParamId"));
    Parameter* from = producer->getParameter(producerId);
    Parameter* to = listener->getParameter(listenerId);
    if (!from)
        if (auto* placeholder = dynamic_cast<UnknownNodlet*>(producer))
            from = placeholder->getOrCreateParameter(producerId);
    if (!to)
        if (auto* placeholder = dynamic_cast<UnknownNodlet*>(listener))
            to = placeholder->getOrCreateParameter(listenerId);
    if (from && to)
        ParameterPool::instance()->link(from, to, nullptr, true);
}

// Makes destination follow source after a check for loops, and registers both directions: the
// source on the destination, and the destination as a listener. A source that is not a SyncSource
// clears the destination's present source instead.
void XMLSerializer::connectSync(Nodlet* source, Nodlet* destination)
{
    // A module never follows itself or, through others, one that follows it.
    int steps = 0;
    // Walks up the chain that source follows. If A already follows B, a request for B to follow A
    // goes from A to B, meets the destination and is refused. The step limit ends the walk if the
    // existing chain is itself circular.
    for (Nodlet* s = source; s && steps < 10000; s = dynamic_cast<Nodlet*>(s->getSyncSource()), ++steps) {
        if (s == destination) {
            Log::error("buildSyncLink, %s would follow itself", destination->uidRef().c_str());
            return;
        }
    }
    auto* sourcePart = dynamic_cast<SyncSource*>(source);
    destination->setSyncSource(sourcePart);
    if (sourcePart)
        sourcePart->addListener(destination);
}

void XMLSerializer::buildSyncLink(const XMLElement& element)
{
    Nodlet* source = findNodletByUID(translate(XMLInput::text(element, "source")));
    Nodlet* destination = findNodletByUID(translate(XMLInput::text(element, "destination")));
    if (!source || !destination) {
        Log::error("buildSyncLink, a module of this sync link does not exist");
        return;
    }
    auto* group = dynamic_cast<NodletGroup*>(source);
    // A group that lacks FlagSyncSource may still lead a module it holds, so membership is worked
    // out before the flag is tested.
    const bool holdsDestination = group && group->hasNodlet(destination->uidRef());
    if (!source->isEnabled()) {
        Log::error("buildSyncLink, source is malfunctioning!");
    } else if (!dynamic_cast<SyncSource*>(source)) {
        Log::error("buildSyncLink, source is NOT a Master!");
    } else if (!source->hasFlags(Nodlet::FlagSyncSource) && !holdsDestination) {
        Log::error("buildSyncLink, source is NOT in a state to be master!");
    } else if (!destination->isEnabled()) {
        Log::error("buildSyncLink, destination is malfunctioning!");
    } else if (!dynamic_cast<NodletGroup*>(destination) && !destination->hasFlags(Nodlet::FlagSyncable)) {
        Log::error("buildSyncLink, destination is NOT a Slave!");
    } else {
        connectSync(source, destination);
    }
}

void XMLSerializer::buildMIDIFeedback(const XMLElement& element)
{
    Nodlet* source = findNodletByUID(translate(XMLInput::text(element, "source")));
    Nodlet* destination = findNodletByUID(translate(XMLInput::text(element, "destination")));
    if (!source || !destination)
        return;
    MIDIFeedbackRouting* routing = MIDIFeedbackRouting::installed();
    // False also when no routing is installed, so the next test may use routing without checking
    // it again.
    const bool sourceDevice = routing && routing->isMIDIDevice(source);
    if (sourceDevice && routing->isMIDIDevice(destination)) {
        routing->attach(source, destination);
        return;
    }
    // At least one end is no MIDI device. If the source is one, the destination is the end to look
    // at, else the source. Only an UnknownNodlet keeps the pair; for other modules it is dropped.
    auto* placeholder = dynamic_cast<UnknownNodlet*>(sourceDevice ? destination : source);
    if (!placeholder)
        return;
    // Pairs are joined into one flat list: after A to B and A to C the text is "A,B,A,C", so a
    // reader must take the uids two at a time.
    std::string& kept = placeholder->getExtraData()["MIDIFeedback"];
    if (!kept.empty())
        kept += ",";
    kept += source->uidRef() + "," + destination->uidRef();
}

void XMLSerializer::buildOSCServer(const XMLElement& element)
{
    OSCRouting* osc = OSCRouting::installed();
    if (!osc)
        return;
    const std::string name = XMLInput::text(element, "name");
    const std::string address = XMLInput::text(element, "ipAddress");
    const uint64_t port = XMLInput::unsignedInteger(element, "portNumber");
    int32_t id = -1;
    std::vector<int32_t> servers;
    osc->getServers(servers);
    // Servers match by name alone. A known server keeps its own address and port, and those in the
    // file are ignored; if several share the name, the last one listed is used.
    for (int32_t candidate : servers) {
        std::string candidateName;
        std::string candidateAddress;
        uint32_t candidatePort = 0;
        if (osc->getServer(candidate, candidateName, candidateAddress, candidatePort) && candidateName == name)
            id = candidate;
    }
    if (id == -1) {
        // A destination named by a file is data: it is added only when the
        // user agrees, never on the file's word alone.
        if (port == 0 || port > 65535) {
            Log::error("OSC destination %s of the patch has no valid port; its routes are skipped", name.c_str());
            return;
        }
        const std::string question = "This patch sends OSC messages to \"" + name + "\" at " + address + ":" +
                                     std::to_string(port) + ". Add this destination?";
        if (!UserQuestions::ask(question, "Tarvik Nodlet") ||
            !osc->addServer(name, address, static_cast<uint32_t>(port), id)) {
            Log::info("OSC destination %s of the patch not added; its routes are skipped", name.c_str());
            return;
        }
    }
    if (id == -1)
        return;
    for (const XMLElement* e = element.FirstChildElement("OSCExport"); e; e = e->NextSiblingElement("OSCExport"))
        osc->addRoute(translate(XMLInput::text(*e, "nodletID")), id);
}

void XMLSerializer::buildWorkerAssignment(const XMLElement& element)
{
    const int64_t worker = XMLInput::integer(element, "workerNum");
    Nodlet* module = findNodletByUID(translate(XMLInput::text(element, "nodletId")));
    Log::info("attempting to assign to %lld", static_cast<long long>(worker));
    if (!module) {
        Log::error("Worker assignment for a module that does not exist skipped");
        return;
    }
    // The range is checked on the 64-bit value before narrowing. A saved 4294967298 would become 2
    // if cast first; here it becomes -1. Values from -1 up to and including kMaxWorkers pass
    // unchanged.
    const int32_t n = worker < -1 || worker > DSPWorkerThreadPool::kMaxWorkers ? -1 : static_cast<int32_t>(worker);
    // A worker this machine lacks: the module runs where it can and the
    // patch keeps its number.
    DSPWorkerThreadPool::instance()->assignAsSaved(module, n);
}

} // namespace tarvik
