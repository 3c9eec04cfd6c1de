#pragma once
#include "model/module/Link.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarvik {

class GLObject;
class Nodlet;
class NodletContext;
class NodletGroup;

// The selection document of modules and links as the editing commands keep
// it: written into memory (no temporary file), and loaded back into a group
// with what the load added worked out.
//
// GUI thread only.
class SelectionSnapshot {
public:
    // Largest text taken from outside (the clipboard, a drop).
    static constexpr size_t kMaxTextBytes = size_t(64) << 20;

    // What a load added to the group.
    struct Loaded {
        bool ok = false;
        std::vector<std::string> added;  // new children, in the group's order
        std::vector<Link> addedLinks;    // new link records, in the group's order
        std::vector<Nodlet*> windows;    // modules whose saved window was shown
        Nodlet* built = nullptr;         // single form: the module built
        // Saved UID -> UID given, for every module that could not keep its own.
        std::map<std::string, std::string> replaced;
    };

    // The modules of the objects' bodies (each once, in order) and the links
    // of the cables (each once).
    static void collect(const std::vector<GLObject*>& objects, std::vector<Nodlet*>& modules,
                        std::vector<Link>& links);
    // The selection document of the modules and links, with the cables the
    // modules keep for pins they have not made yet (PendingLinks): those
    // among the modules, and with allKept those to the rest of their group.
    static std::string write(const std::vector<Nodlet*>& modules, const std::vector<Link>& links,
                             bool allKept = false);
    // One module with every link its group holds or it keeps for it, its
    // parameter links and its sync links.
    static std::string writeSingle(Nodlet* module, NodletGroup* group);
    // Builds the document into the group (single: the first module only).
    // A saved UID that `preferred` maps to a free UID is given that one
    // (a paste built again under the UIDs of its first build).
    static Loaded load(const std::string& text, NodletGroup* group, NodletContext* context, bool single,
                       const std::map<std::string, std::string>* preferred = nullptr);
    // Text from outside: bounded in size and in modules, well-formed, a
    // selection document. False with a reason the user can read. inPatch:
    // the modules the patch holds already, which a paste adds to (the patch
    // must stay one the program opens).
    static bool check(const std::string& text, std::string& reason, size_t inPatch = 0);
};

bool containsLink(const std::vector<Link>& links, const Link& link);

// Gathers links into a list without repeats, in the order first added, and
// a group's links by the modules they name, so that gathering the links of
// thousands of modules reads each link a fixed number of times.
class LinkGathering {
public:
    // The links out holds already count as gathered.
    explicit LinkGathering(std::vector<Link>& out);
    // Appends the link unless gathered; false when it was.
    bool add(const Link& link);
    // Room for the links gathered to reach the count without the set of
    // them growing step by step.
    void reserve(size_t count);
    // Appends the links of range that name the UID at either end, in
    // range's order, those not gathered yet. range is indexed on its first
    // use and must not change while this gathering uses it.
    void addLinksOf(const std::vector<Link>& range, const std::string& uid);

private:
    // Not noexcept, so each entry keeps its hash (as NodletGroup::LinkHash).
    struct Hash {
        size_t operator()(const Link& link) const;
    };
    std::vector<Link>& out_;
    std::unordered_set<Link, Hash> gathered_;
    const std::vector<Link>* indexed_ = nullptr;
    // The indexed range's links by the UIDs they name: each UID's first
    // entry, and for each entry the next of the same UID (entry 2i is link
    // i's producer end, 2i+1 its listener end). The keys view the range's
    // own strings, and no UID's list is a container of its own.
    static constexpr size_t kNoEntry = size_t(-1);
    std::unordered_map<std::string_view, size_t> firstEntry_;
    std::vector<size_t> nextEntry_;
};

} // namespace tarvik
