/*
 * Turns a selection into XML text and back, for edits that copy, remove or restore parts of a
 * patch. collect reads modules and links from canvas objects, write or writeSingle makes the text,
 * check can judge a text before it is used, and load builds it into a group and finds what was
 * added by comparing the group before and after. LinkGathering serves these steps by keeping a
 * vector of links free of repeats while preserving their order.
 */
#include "editor/commands/history/SelectionSnapshot.h"

#include "document/xml/XMLInput.h"
#include "document/xml/XMLSerializer.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Cable.h"
#include "model/context/GraphChangeHold.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/groups/PendingLinks.h"
#include "model/module/Nodlet.h"
#include "util/Log.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <sstream>

namespace tarvik {

namespace {

constexpr const char* kSelectionFailed = "Major error occurred while trying to save selection";

bool isModuleElement(const tinyxml2::XMLElement& e)
{
    const char* n = e.Name();
    return !std::strcmp(n, "Nodlet") || !std::strcmp(n, "NodletGroup") || !std::strcmp(n, "PolyphonyAdapter") ||
           !std::strcmp(n, "DSPAdapter");
}

// Module elements at every depth, counted until the count passes limit.
void countModules(const tinyxml2::XMLElement& parent, size_t limit, size_t& n)
{
    // The count stops at one past the limit, at whatever depth that happens: with a limit of 2,
    // the third module ends every loop and a fourth is not counted. The descent also goes through
    // elements that are not modules, so nested ones are found.
    for (const tinyxml2::XMLElement* e = parent.FirstChildElement(); e && n <= limit; e = e->NextSiblingElement()) {
        if (isModuleElement(*e))
            ++n;
        countModules(*e, limit, n);
    }
}

} // namespace

bool containsLink(const std::vector<Link>& links, const Link& link)
{
    return std::find(links.begin(), links.end(), link) != links.end();
}

// Multiplying between the fields makes their order matter, so a link from A to B and one from B to
// A normally get different hashes. Overflow wraps, as the arithmetic is unsigned.
size_t LinkGathering::Hash::operator()(const Link& link) const
{
    const std::hash<std::string> text;
    size_t h = text(link.producerUID);
    h = h * 31 + size_t(link.producerOutput);
    h = h * 31 + text(link.listenerUID);
    return h * 31 + size_t(link.listenerInput);
}

// Links already in out count as gathered and are not added again. out is kept by reference, so it
// must outlive this object and be changed only through add.
LinkGathering::LinkGathering(std::vector<Link>& out) : out_(out), gathered_(out.begin(), out.end()) {}

bool LinkGathering::add(const Link& link)
{
    if (!gathered_.insert(link).second)
        return false;
    out_.push_back(link);
    return true;
}

void LinkGathering::reserve(size_t count)
{
    // A hash table's reserve may also shrink it: only ever grown here.
    if (float(count) > float(gathered_.bucket_count()) * gathered_.max_load_factor())
        gathered_.reserve(count);
}

// Adds the links of range that touch uid, in the order of range. The first call for a vector
// builds an index in one pass, and later calls follow just the list of their UID. The index is
// recognised by the vector's address, so range must stay alive and unchanged between calls.
void LinkGathering::addLinksOf(const std::vector<Link>& range, const std::string& uid)
{
    if (indexed_ != &range) {
        indexed_ = &range;
        // Sized once for every link the range may add, so neither table
        // grows step by step through the gathering.
        reserve(out_.size() + range.size());
        firstEntry_.clear();
        firstEntry_.reserve(range.size());
        // Link i owns two entries, 2i for its producer and 2i+1 for its listener, so entry / 2
        // gives the link back. For the links A to B and B to C, the list of B is entry 1, then
        // entry 2, which are links 0 and 1.
        nextEntry_.assign(2 * range.size(), kNoEntry);
        // From the last link to the first, each in front of its UIDs' lists,
        // so each list runs in the range's order.
        auto prepend = [this](std::string_view key, size_t entry) {
            auto [at, added] = firstEntry_.try_emplace(key, entry);
            if (!added) {
                nextEntry_[entry] = at->second;
                at->second = entry;
            }
        };
        for (size_t i = range.size(); i-- > 0;) {
            // A link from a module to itself gets one entry, as both of its ends would go into the
            // same list.
            if (range[i].listenerUID != range[i].producerUID)
                prepend(range[i].listenerUID, 2 * i + 1);
            prepend(range[i].producerUID, 2 * i);
        }
    }
    auto found = firstEntry_.find(uid);
    if (found == firstEntry_.end())
        return;
    for (size_t entry = found->second; entry != kNoEntry; entry = nextEntry_[entry])
        add(range[entry / 2]);
}

// Adds to what the lists already hold. A module with several bodies among the objects is taken
// once.
void SelectionSnapshot::collect(const std::vector<GLObject*>& objects, std::vector<Nodlet*>& modules,
                                std::vector<Link>& links)
{
    std::unordered_set<const Nodlet*> seen(modules.begin(), modules.end());
    LinkGathering gathering(links);
    for (GLObject* object : objects) {
        if (auto* body = dynamic_cast<Body*>(object)) {
            if (body->module && seen.insert(body->module).second)
                modules.push_back(body->module);
        } else if (auto* cable = dynamic_cast<Cable*>(object)) {
            gathering.add(cable->link);
        }
    }
}

std::string SelectionSnapshot::write(const std::vector<Nodlet*>& modules, const std::vector<Link>& links,
                                     bool allKept)
{
    // A copy, because the gathering appends the kept links to its vector and the caller's list
    // must stay as it is.
    std::vector<Link> written = links;
    LinkGathering gathering(written);
    for (const Link& kept : PendingLinks::keptLinksOf(modules, allKept))
        gathering.add(kept);
    std::ostringstream out;
    XMLSerializer serializer;
    serializer.saveSelection(modules, written, out);
    return out.str();
}

std::string SelectionSnapshot::writeSingle(Nodlet* module, NodletGroup* group)
{
    Log::info("--saveSingleSelection in");
    std::ostringstream out;
    module->prepareSave();
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<NodletSelection>\n";
    // A failure while writing is logged and shown to the user, not thrown on; the caller still
    // gets a string.
    try {
        XMLSerializer serializer;
        if (auto* inner = dynamic_cast<NodletGroup*>(module))
            serializer.saveNodletGroup(out, inner, 1);
        else
            serializer.saveNodlet(out, module, 1);
        std::vector<Link> links;
        if (group)
            NodletGroup::getLinksOf(group->getLinks(), module->uidRef(), links);
        for (const Link& kept : PendingLinks::keptLinksOf({module}, true))
            links.push_back(kept);
        for (const Link& link : links)
            XMLSerializer::saveLink(out, link, 1);
        XMLSerializer::saveSelectionParameterLinks(out, module, true, nullptr);
        XMLSerializer::saveSelectionSyncLinks(out, module);
    } catch (const std::exception& e) {
        Log::error("%s: %s", kSelectionFailed, e.what());
        UserMessenger::message(kSelectionFailed, UserMessenger::Error);
    }
    out << "</NodletSelection>";
    out.flush();
    Log::info("--saveSingleSelection group out");
    return out.str();
}

SelectionSnapshot::Loaded SelectionSnapshot::load(const std::string& text, NodletGroup* group,
                                                  NodletContext* context, bool single,
                                                  const std::map<std::string, std::string>* preferred)
{
    Loaded loaded;
    if (!group)
        return loaded;
    std::vector<std::string> childrenBefore;
    group->getChildUIDs(childrenBefore);
    const std::unordered_set<std::string> before(childrenBefore.begin(), childrenBefore.end());
    // A copy, since the group's own list grows during the load. The gathering over it then serves
    // as the set of old links.
    std::vector<Link> linksBefore = group->getLinks();
    LinkGathering oldLinks(linksBefore);
    // The engine compiles the patch once for all the modules and links built.
    GraphChangeHold hold(context);
    XMLSerializer serializer;
    if (preferred)
        serializer.preferredUIDs = *preferred;
    loaded.ok = serializer.buildSelection(text, group, context, &loaded.windows, false,
                                          single ? &loaded.built : nullptr, single);
    loaded.replaced = serializer.uidReplacements;
    std::vector<std::string> after;
    group->getChildUIDs(after);
    for (const std::string& uid : after)
        if (!before.count(uid))
            loaded.added.push_back(uid);
    oldLinks.reserve(group->getLinks().size());
    // add succeeds just for links not there before, so a link the text repeats from the group is
    // not reported as added.
    for (const Link& link : group->getLinks())
        if (oldLinks.add(link))
            loaded.addedLinks.push_back(link);
    return loaded;
}

// Goes from the cheapest test to the dearest, and an oversized text is refused before it is
// parsed. On failure reason holds the explanation; on success it is left untouched. Nothing is
// built here.
bool SelectionSnapshot::check(const std::string& text, std::string& reason, size_t inPatch)
{
    if (text.size() > kMaxTextBytes) {
        reason = "the text is larger than " + std::to_string(kMaxTextBytes >> 20) + " MB";
        return false;
    }
    tinyxml2::XMLDocument document;
    std::string error;
    if (!XMLInput::parseText(text, document, error)) {
        reason = "the text is not a nodlet selection (" + error + ")";
        return false;
    }
    const tinyxml2::XMLElement* root = XMLInput::rootElement(document);
    if (!root || std::strcmp(root->Name(), "NodletSelection") != 0) {
        reason = "the text is not a nodlet selection";
        return false;
    }
    const size_t most = XMLSerializer::kMaxModules;
    size_t modules = 0;
    countModules(*root, most, modules);
    if (modules > most) {
        reason = "the selection holds more than " + std::to_string(most) + " nodlets";
        return false;
    }
    // Here the selection alone fits, but together with the inPatch modules it may not: with 10
    // places left in the patch, a selection of 11 is refused.
    if (inPatch + modules > most) {
        reason = "the patch would hold " + std::to_string(inPatch + modules) + " nodlets, more than the " +
                 std::to_string(most) + " a patch may hold";
        return false;
    }
    return true;
}

} // namespace tarvik
