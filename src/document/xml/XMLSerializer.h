#pragma once
#include "document/PresetSerializer.h"
#include "model/module/Link.h"
#include "model/parameters/ParameterLink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}

namespace tarvik {

class DSPAdapter;
class DSPInfo;
class Factory;
class MediaPoolAccess;
class Nodlet;
class NodletContext;
class NodletGroup;
class Parameter;
class ProgressListener;

// The parameter links one selection has written, by their owners' UIDs and
// parameter ids: a link met again through another module of the selection
// is not written twice. Looked up in log n, never by reading every link
// written before.
class WrittenParameterLinks {
public:
    bool holds(const ParameterLink& link) const;
    void note(const ParameterLink& link);
    // How many comparisons of two written links every selection's look-ups
    // have made (GUI thread).
    static uint64_t comparisons();

private:
    using Key = std::tuple<std::string, int32_t, std::string, int32_t>;
    struct Before {
        bool operator()(const Key& a, const Key& b) const;
    };
    static Key keyOf(const ParameterLink& link);
    std::set<Key, Before> keys_;
};

// The patch, group-file and selection serializer. Writing produces the
// patch text line by line in the fixed layout of the format (prolog, TAB
// indentation, LF, attribute order, number forms); reading parses it with
// tinyxml2 and builds live groups, modules, adapters, cables and the
// patch-wide records.
//
// One object per save, load or selection; main thread. The writer takes no
// lock and expects the graph not to change while it runs.
class XMLSerializer : public PresetSerializer {
public:
    XMLSerializer();
    ~XMLSerializer() override;

    // Window state: when false every Gui element says hidden.
    bool saveWindowState = true;
    // The patch is an instance's main document: "offline" and the worker
    // assignments are written.
    bool mainLayout = false;
    // Writing: keep the destination's former content as "<path>.previous".
    bool keepPrevious = false;
    // The system error number of the last failed save to a file (0: none,
    // or a failure without one).
    int saveErrorNumber = 0;
    // The canvas's backing scale to write as scaleFactor (set by the canvas
    // owner); -1 without a canvas. Written only when a context is given.
    double canvasScale = -1.0;
    // The root group of the save under way (null outside save).
    NodletGroup* currentRoot = nullptr;

    // Writing
    // Writes the patch or group file safely (SafeFileWriter): the file at
    // path is replaced only by a wholly written one. False, with an error
    // line and "Major error occurred while trying to save file", when it
    // could not be written; the former file is then untouched.
    bool save(NodletGroup* root, const std::string& path, NodletContext* context, bool includeMediaPool);
    // The same document into a stream; false when writing it failed.
    bool save(NodletGroup* root, std::ostream& out, NodletContext* context, bool includeMediaPool);

    // Element writers; level is the indentation of the element's own line.
    void saveNodletGroup(std::ostream& out, NodletGroup* group, int level);
    void saveNodlet(std::ostream& out, Nodlet* module, int level);
    void savePolyphonyAdapter(std::ostream& out, Nodlet* adapter, int level);
    void saveDSPAdapter(std::ostream& out, DSPAdapter* adapter, int level);
    static void saveParameters(std::ostream& out, Nodlet* module, int level);
    static void saveLink(std::ostream& out, const Link& link, int level);

    // Patch-wide records at level 1. Links are written when both ends lie
    // inside root (adapters' insides included).
    static void saveParameterLinks(std::ostream& out, NodletGroup* root, bool selectionMode);
    void saveSyncLinks(std::ostream& out, NodletGroup* group);
    static void saveMIDIFeedbacks(std::ostream& out, NodletGroup* group);
    // Selection forms for one selected module (and what is inside it).
    // written collects the links of one selection when deduplicating.
    static void saveSelectionParameterLinks(std::ostream& out, Nodlet* module, bool deduplicate,
                                            WrittenParameterLinks* written);
    static void saveSelectionSyncLinks(std::ostream& out, Nodlet* module);
    static void saveSelectionMIDIFeedbacks(std::ostream& out, Nodlet* module);

    // Reading
    // The context every object built is given (set by load and
    // buildSelection).
    NodletContext* context = nullptr;
    // Modules whose saved window was shown (the caller opens them), or null.
    std::vector<Nodlet*>* windowsToShow = nullptr;
    // Saved UID -> UID given, for every object that could not keep its UID.
    std::map<std::string, std::string> uidReplacements;
    // Saved UID -> UID to give in its place while that one is free (a
    // selection built again under the UIDs it was given the first time).
    std::map<std::string, std::string> preferredUIDs;
    // UIDs of every object built by this load or selection.
    std::set<std::string> builtUIDs;
    // Saved type id -> the names the patch gives its modules (in the order
    // read; "" for a module saved without one), for the modules this load
    // or selection kept as placeholders because this build cannot make them.
    std::map<std::string, std::vector<std::string>> missingTypes;
    // Tells the user once which types the last load kept as placeholders:
    // kMissingTypes, then a line a type, by type id: the names of its
    // modules (the first kMaxNamedModules, then how many more) and the type
    // id in brackets, or the type id alone when no module has a name.
    // Nothing when there were none.
    void tellMissingTypes() const;
    static constexpr const char* kMissingTypes =
        "These module types are not available, their modules are kept as they were saved:";
    static constexpr size_t kMaxNamedModules = 5;
    // Canvas scale the patch was saved at, and the canvas scale now (-1: none).
    double fileScaleFactor = -1.0;
    double displayScaleFactor = -1.0;
    // The patch's "offline" attribute, as the last BoardLayout read it.
    bool fileOffline = false;
    // A media entry of the last load was found under another path (in the
    // media or base folder, or located by the user), or the user located a
    // module's missing file: a save writes the new path, so the patch is
    // changed.
    bool mediaMoved = false;
    // The name the modules of the last load know a media entry by -> the
    // name of the file found in its place, when the two differ (a file the
    // user located under a new name): the modules' file choices follow it.
    std::map<std::string, std::string> mediaRenames;
    // The reason the last load built nothing ("" when it built a patch).
    std::string loadError;
    // The last load failed because the file is no patch at all (not XML, or
    // XML of something else), and the line it went wrong at (0: none).
    bool notAPatch = false;
    int loadErrorLine = 0;
    // What the user is told when the last load of the file at path built
    // nothing: "<name> is not a Nodlet patch (line N)", or "Cannot open
    // <name>: " and the reason; name is the file's name without its folder.
    std::string loadFailureText(const std::string& path) const;

    // Reads and builds a patch or group file. Null, with loadError set and
    // an error line, when the file cannot be read, is not well-formed, or
    // holds no patch; nothing is shown to the user here. The caller owns
    // the root group and runs its final load step (Nodlet::finishLoad).
    std::unique_ptr<NodletGroup> load(const std::string& path, NodletContext* context,
                                      std::vector<Nodlet*>* windowsToShow);
    // The same from a document text.
    std::unique_ptr<NodletGroup> loadText(const std::string& text, NodletContext* context,
                                          std::vector<Nodlet*>* windowsToShow);
    std::unique_ptr<NodletGroup> buildBoardLayout(const tinyxml2::XMLElement& root);

    // Patch-wide records (also inside selections).
    void buildParameterLink(const tinyxml2::XMLElement& element);
    void buildSyncLink(const tinyxml2::XMLElement& element);
    void buildMIDIFeedback(const tinyxml2::XMLElement& element);
    void buildOSCServer(const tinyxml2::XMLElement& element);
    void buildWorkerAssignment(const tinyxml2::XMLElement& element);
    void buildMediaPool(const tinyxml2::XMLElement& element);
    // Loads a missing entry's file from where it may have gone: the media
    // folder, the base folder, then beside the patch (a patch carried with
    // its files as one folder). NotFound when it is in none of them.
    int loadFromKnownFolders(MediaPoolAccess& pool, const std::string& name);
    // Loads the file found for the entry `name` at `path` and notes the move
    // (mediaMoved, mediaRenames).
    int loadMovedMedia(MediaPoolAccess& pool, const std::string& name, const std::string& path);

    // Element builders. buildNodlet and buildNodletGroup hand back an object
    // the caller adds to the parent; the adapter builders add theirs.
    Nodlet* buildNodlet(const tinyxml2::XMLElement& element, NodletGroup* parent);
    NodletGroup* buildNodletGroup(const tinyxml2::XMLElement& element, NodletGroup* parent);
    Nodlet* buildPolyphonyAdapter(const tinyxml2::XMLElement& element, NodletGroup* parent);
    Nodlet* buildDSPAdapter(const tinyxml2::XMLElement& element, NodletGroup* parent);
    void setParams(Nodlet* module, const tinyxml2::XMLElement& element);
    // The value of a media file choice as the pool names the file now
    // (mediaRenames); any other value as it is.
    std::string renamedMedia(const Parameter* p, const std::string& value) const;
    void buildGUIForNodlet(Nodlet* module, const tinyxml2::XMLElement& element);
    void buildLink(const tinyxml2::XMLElement& element, Link& link);
    // The UID that now stands for a saved one.
    std::string translate(const std::string& uid) const;

    // Selections
    // The selection document of modules (with everything inside them) and
    // cables; the parent group is that of the first module.
    void saveSelection(const std::vector<Nodlet*>& modules, const std::vector<Link>& cables, std::ostream& out);
    // Builds a selection document into target. internal: the polyphony
    // adapter's voice clones (silent parameter links, no sync links, no
    // windows). builtModule receives the last object built; firstOnly builds
    // only the first one. False when the text holds no element.
    bool buildSelection(const std::string& text, NodletGroup* target, NodletContext* context,
                        std::vector<Nodlet*>* windows, bool internal, Nodlet** builtModule, bool firstOnly);

    // Largest counts a file may ask for: the widest side a plug-in may have
    // and the latency pin a plug-in host adds after its outputs, so the
    // module of a plug-in that did not load keeps every cable.
    static constexpr uint32_t kMaxPinsPerType = 1024 + 1;
    static constexpr uint32_t kMaxVoices = 128;
    // The most modules (groups and adapters included, at every depth) a
    // patch or group file may hold; a file with more is refused before
    // anything is built. Loads of at least kProgressFromModules modules show
    // their progress (ProgressListener::shown).
    static constexpr size_t kMaxModules = 100000;
    static constexpr size_t kProgressFromModules = 1000;
    // The module elements a file of the group holds as a save writes it
    // (the group's own element not counted), as the reader counts them
    // against kMaxModules; counting stops once it passes limit.
    static size_t savedModuleCount(NodletGroup* group, size_t limit = kMaxModules);

    // Text of a processing mode and of a signal type ("" outside the codes).
    static const char* processingModeText(int32_t mode);
    static const char* signalTypeText(int32_t type);

private:
    void takeParseError(const tinyxml2::XMLDocument& document, const std::string& error);
    std::unique_ptr<NodletGroup> build(tinyxml2::XMLDocument& document, NodletContext* context,
                                       std::vector<Nodlet*>* windows);
    DSPInfo* settingsFor(NodletGroup* parent) const;
    // The UID preferred for the saved one when there is one and it is free,
    // else the saved UID.
    std::string preferredUID(const std::string& saved) const;
    // The preferred UID, or the saved one kept when free, else a fresh one
    // (recorded).
    std::string claimUID(const std::string& saved);
    void buildChildren(const tinyxml2::XMLElement& element, NodletGroup* group);
    void buildGroupPins(const tinyxml2::XMLElement& element, NodletGroup* group);
    void buildExport(const tinyxml2::XMLElement& element, NodletGroup* group);
    void buildSelectionParameterLink(const tinyxml2::XMLElement& element);
    void buildSelectionSyncLink(const tinyxml2::XMLElement& element);
    Nodlet* createModule(const tinyxml2::XMLElement& element, const std::string& type, const std::string& uid,
                         const std::string& savedName);
    // A "MidiVirtual_" module: the port of its saved name, else the port
    // under its type id when that goes the same way, else a placeholder.
    Nodlet* createVirtualPort(Factory& factory, const tinyxml2::XMLElement& element, const std::string& type,
                              const std::string& uid, const std::string& savedName);
    void connectSync(Nodlet* source, Nodlet* destination);
    void writeDocument(std::ostream& out, NodletGroup* root, NodletContext* context, bool includeMediaPool,
                       const std::string& name, bool& ok);
    void saveGui(std::ostream& out, Nodlet* module, int level);
    void saveSyncLinksOf(std::ostream& out, NodletGroup* group, const std::set<const Nodlet*>& inside);
    // The OSCServer blocks of the destinations that the modules, or any
    // module inside them, are routed to: each destination once, in the
    // sender's order, with only those modules' routes.
    static void saveOSCServers(std::ostream& out, const std::vector<Nodlet*>& modules);
    // One more module element built: the progress, when it is shown, moves.
    void moduleBuilt();

    ProgressListener* progress_ = nullptr;
    int64_t modulesBuilt_ = 0;
    // The folder of the patch file being loaded ("" for a text).
    std::string patchFolder_;
    // The group being given its parameters is a patch's root, whose first
    // rectangle is the main window's place on the screen, not a place on
    // the canvas: it keeps its numbers at any canvas scale.
    bool windowRectangle_ = false;
};

} // namespace tarvik
