#pragma once
#include "document/PresetSerializer.h"
#include "model/module/Link.h"
#include "model/parameters/ParameterLink.h"

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tarvik {

class DSPAdapter;
class Nodlet;
class NodletContext;
class NodletGroup;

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
    // The canvas's backing scale to write as scaleFactor (set by the canvas
    // owner); -1 without a canvas. Written only when a context is given.
    double canvasScale = -1.0;
    // The root group of the save under way (null outside save).
    NodletGroup* currentRoot = nullptr;

    // --- writing ---------------------------------------------------------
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
                                            std::vector<ParameterLink>* written);
    static void saveSelectionSyncLinks(std::ostream& out, Nodlet* module);
    static void saveSelectionMIDIFeedbacks(std::ostream& out, Nodlet* module);

    // Text of a processing mode and of a signal type ("" outside the codes).
    static const char* processingModeText(int32_t mode);
    static const char* signalTypeText(int32_t type);

private:
    void writeDocument(std::ostream& out, NodletGroup* root, NodletContext* context, bool includeMediaPool,
                       const std::string& name, bool& ok);
    void saveGui(std::ostream& out, Nodlet* module, int level);
    void saveSyncLinksOf(std::ostream& out, NodletGroup* group, const std::set<const Nodlet*>& inside);
};

} // namespace tarvik
