/*
 * Writes a set of modules with their cables and links as a NodletSelection document, and builds
 * such a document into a target group. saveSelection writes modules first and links after them;
 * buildSelection reads in the same order, because links are resolved by uid while the elements are
 * walked. During building, uidReplacements maps saved uids to new ones, and the selection link
 * builders compare a uid before and after translate to tell a copied module from one outside the
 * selection.
 */
#include "document/xml/XMLSerializer.h"

#include "document/xml/XMLInput.h"
#include "document/xml/XMLLineWriter.h"
#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "model/groups/NodletGroup.h"
#include "model/groups/PendingLinks.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/sync/SyncSource.h"
#include "util/Log.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <tinyxml2.h>

namespace tarvik {

using tinyxml2::XMLElement;

namespace {

constexpr const char* kSelectionFailed = "Major error occurred while trying to save selection";

} // namespace

void XMLSerializer::saveSelection(const std::vector<Nodlet*>& modules, const std::vector<Link>& cables,
                                  std::ostream& out)
{
    Log::info("--saveSelection objects in");
    XMLLineWriter w(out);
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    // Only the first module is asked for its parent, so the selection is taken to come from one
    // group. An empty list or a null first entry writes no parentGroup.
    NodletGroup* parent = modules.empty() || !modules.front() ? nullptr : modules.front()->getParentGroup();
    w.start(0, "NodletSelection");
    if (parent)
        w.text("parentGroup", parent->uidRef());
    w.open();
    try {
        // Modules are noted by uid and looked up again after writing, so the link passes below
        // work only on those findNodletByUID can still find.
        std::vector<std::string> selected;
        for (Nodlet* module : modules) {
            if (!module)
                continue;
            module->prepareSave();
            saveNodlet(out, module, 1);
            selected.push_back(module->uidRef());
        }
        for (const Link& cable : cables)
            saveLink(out, cable, 1);
        std::vector<Nodlet*> existing;
        for (const std::string& uid : selected)
            if (Nodlet* module = findNodletByUID(uid))
                existing.push_back(module);
        // One object serves the whole loop, so what one call records is still there when the next
        // module is written.
        WrittenParameterLinks written;
        for (Nodlet* module : existing)
            saveSelectionParameterLinks(out, module, true, &written);
        for (Nodlet* module : existing)
            saveSelectionSyncLinks(out, module);
        for (Nodlet* module : existing)
            saveSelectionMIDIFeedbacks(out, module);
        // Routing a group routes the modules inside it: their routes go too.
        saveOSCServers(out, existing);
    } catch (const std::exception& e) {
        Log::error("%s: %s", kSelectionFailed, e.what());
        UserMessenger::message(kSelectionFailed, UserMessenger::Error);
    }
    // Placed after the catch, so the closing tag is written and the stream flushed even when
    // saving stopped part way; by then the user has been told.
    out << "</NodletSelection>";
    out.flush();
    Log::info("--saveSelection objects out");
}

// Unlike buildParameterLink, this creates no parameters on placeholder modules: if either
// parameter is missing, the link is silently left out.
void XMLSerializer::buildSelectionParameterLink(const XMLElement& element)
{
    const std::string savedProducer = XMLInput::text(element, "producerId");
    const std::string savedListener = XMLInput::text(element, "listenerId");
    const std::string producerUID = translate(savedProducer);
    const std::string listenerUID = translate(savedListener);
    const int producerId = static_cast<int>(XMLInput::integer(element, "producerParamId"));
    const int listenerId = static_cast<int>(XMLInput::integer(element, "listenerParamId"));
    Nodlet* producer = findNodletByUID(producerUID);
    Nodlet* listener = findNodletByUID(listenerUID);
    if (!producer || !listener) {
        Log::error("Cannot find either the producer or the listener of this paramlink");
        return;
    }
    Parameter* from = producer->getParameter(producerId);
    Parameter* to = listener->getParameter(listenerId);
    if (!from || !to)
        return;
    // A copied producer with an outside listener: made once, however often
    // the document repeats it.
    if (producerUID != savedProducer && listenerUID == savedListener) {
        std::vector<ParameterSource::LinkPair> links;
        producer->getLinks(producerId, links);
        for (const auto& [own, other] : links)
            if (other == to)
                return;
    }
    ParameterPool::instance()->link(from, to, nullptr, false);
}

// Unlike buildSyncLink, a source that is missing or is no SyncSource does not end the work: the
// destination is then set to follow nothing.
void XMLSerializer::buildSelectionSyncLink(const XMLElement& element)
{
    const std::string savedSource = XMLInput::text(element, "source");
    const std::string savedDestination = XMLInput::text(element, "destination");
    const std::string sourceUID = translate(savedSource);
    const std::string destinationUID = translate(savedDestination);
    Nodlet* source = findNodletByUID(sourceUID);
    if (source && !dynamic_cast<SyncSource*>(source))
        source = nullptr;
    Nodlet* destination = findNodletByUID(destinationUID);
    if (!destination)
        return;
    // A copied source must not take over a module outside the selection that already follows
    // something. Only a destination without a source, or one copied along, is attached to the
    // copy.
    if (sourceUID != savedSource && destinationUID == savedDestination && destination->getSyncSource())
        return;
    if (source) {
        connectSync(source, destination);
    } else {
        destination->setSyncSource(nullptr);
    }
}

// Returns false for unparsable text, an empty document or a null target, and true otherwise, even
// if nothing was built. The internal mode shows no windows, turns saveWindowState off, skips sync
// links and uses the patch loader's parameter links. With firstOnly, only the first module that
// builds is taken.
bool XMLSerializer::buildSelection(const std::string& text, NodletGroup* target, NodletContext* ctx,
                                   std::vector<Nodlet*>* windows, bool internal, Nodlet** builtModule,
                                   bool firstOnly)
{
    windowsToShow = internal ? nullptr : windows;
    context = ctx;
    // Cleared per call, so that pasting the same text twice maps the saved uids to this call's
    // modules and not to those of the previous one.
    uidReplacements.clear();
    builtUIDs.clear();
    saveWindowState = !internal;
    tinyxml2::XMLDocument document;
    std::string error;
    if (!XMLInput::parseText(text, document, error)) {
        Log::error("buildSelection: %s", error.c_str());
        return false;
    }
    if (!document.FirstChildElement() || !target)
        return false;
    const XMLElement* selection = document.FirstChildElement("NodletSelection");
    if (!selection)
        return true;
    NodletGroup* sourceGroup = nullptr;
    // Looked up by the saved uid without translate, because this is the group the selection was
    // copied from, not one built here.
    if (XMLInput::has(*selection, "parentGroup"))
        sourceGroup = dynamic_cast<NodletGroup*>(findNodletByUID(XMLInput::text(*selection, "parentGroup")));

    if (!firstOnly) {
        size_t links = 0;
        for (const XMLElement* e = selection->FirstChildElement("Link"); e; e = e->NextSiblingElement("Link"))
            ++links;
        target->reserveLinks(links);
    }

    Nodlet* last = nullptr;
    bool builtOne = false;
    for (const XMLElement* e = selection->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const bool object = named(*e, "Nodlet") || named(*e, "NodletGroup") || named(*e, "PolyphonyAdapter") ||
                            named(*e, "DSPAdapter");
        // After the first module, further modules, cables and sync links are passed over.
        // Parameter links, MIDI feedback and OSC servers are still handled. If the first module
        // cannot be built, builtOne stays false and the next is tried.
        if (firstOnly && builtOne && (object || named(*e, "Link") || named(*e, "SyncLink")))
            continue;
        if (named(*e, "Nodlet")) {
            if (Nodlet* module = buildNodlet(*e, target)) {
                // finishLoad runs before the module joins the target; a group also gets its parent
                // set before finishLoad.
                module->finishLoad();
                target->addNodlet(module);
                last = module;
                builtOne = true;
            }
        } else if (named(*e, "NodletGroup")) {
            if (NodletGroup* group = buildNodletGroup(*e, target)) {
                group->setParentGroup(target);
                group->finishLoad();
                target->addNodlet(group);
                last = group;
                builtOne = true;
            }
        } else if (named(*e, "PolyphonyAdapter") || named(*e, "DSPAdapter")) {
            // Adapters are not finished or added here: their builders get the target and only the
            // returned pointer is kept.
            Nodlet* adapter = named(*e, "DSPAdapter") ? buildDSPAdapter(*e, target) : buildPolyphonyAdapter(*e, target);
            if (adapter) {
                last = adapter;
                builtOne = true;
            }
        } else if (named(*e, "Link")) {
            Link link;
            buildLink(*e, link);
            // A cable to the original parent group belongs to that group's own boundary. When
            // pasting from G1 into G2, a cable naming G1 would tie the copy to the old group, so
            // it is skipped; pasting back into G1 keeps it.
            if (sourceGroup && sourceGroup != target &&
                (link.producerUID == sourceGroup->uidRef() || link.listenerUID == sourceGroup->uidRef()))
                continue;
            // The cable is linked now only if PendingLinks did not keep it for a missing pin.
            if (!PendingLinks::keepIfPinMissing(*target, link))
                target->linkNodlets(link, true);
        } else if (named(*e, "ParameterLink")) {
            if (internal)
                buildParameterLink(*e);
            else
                buildSelectionParameterLink(*e);
        } else if (named(*e, "SyncLink")) {
            if (!internal)
                buildSelectionSyncLink(*e);
        } else if (named(*e, "MIDIFeedback")) {
            buildMIDIFeedback(*e);
        } else if (named(*e, "OSCServer")) {
            buildOSCServer(*e);
        }
    }
    // With several modules this is the last one built. The caller's pointer is left untouched when
    // none was, so it should be set before the call.
    if (builtModule && last)
        *builtModule = last;
    return true;
}

} // namespace tarvik
