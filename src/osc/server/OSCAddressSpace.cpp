/*
 * Edits the container tree, picks free child names and finds the callbacks an incoming address
 * pattern selects. Each parent owns its children and keeps an index of them by name; creating,
 * removing and renaming a child go through nameTaken and nameLeft, which also keep the record of
 * free numeric suffixes that uniqueChildName reads. A name changed in any other way would leave
 * that index filed under the old name. dispatch matches one pattern segment per level of the tree
 * with patternMatch and returns a chain of nodes taken from the pool.
 */
#include "osc/server/OSCAddressSpace.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace tarvik {

namespace {

constexpr size_t kMaxMatchedName = 1024;

std::atomic<uint64_t> editVisits{0};

std::string suffixed(const std::string& name, int n)
{
    return name + "_" + std::to_string(n);
}

// Whether the name ends in "_" and a count from 1 as uniqueChildName writes
// it; then the name before it and the count.
bool splitSuffix(const std::string& name, std::string& base, int& count)
{
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos)
        return false;
    const std::string digits = name.substr(underscore + 1);
    // A leading zero is refused since "a_03" is a different name from "a_3", which is what the
    // count 3 would write. Ten digits at most keep stoll in range, and INT_MAX bounds the result.
    if (digits.empty() || digits.size() > 10 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long long value = std::stoll(digits);
    if (value > INT_MAX)
        return false;
    base = name.substr(0, underscore);
    count = static_cast<int>(value);
    return true;
}

// Keeps the free suffixes of the name's base right as a child's name comes
// (taken) or goes (left, once no child has it).
void suffixChanged(OSCChildIndex& index, const std::string& name, bool taken)
{
    std::string base;
    int count = 0;
    if (!splitSuffix(name, base, count))
        return;
    auto suffixes = index.suffixes.find(base);
    // Counts from next upwards are not recorded, because uniqueChildName probes those itself;
    // below next, each count is either held by a child or in free.
    if (suffixes == index.suffixes.end() || count >= suffixes->second.next)
        return;
    if (taken)
        suffixes->second.free.erase(count);
    else
        suffixes->second.free.insert(count);
}

void nameTaken(OSCChildIndex& index, OSCContainer* child)
{
    index.byName[child->name].push_back(child);
    suffixChanged(index, child->name, true);
}

void nameLeft(OSCChildIndex& index, OSCContainer* child)
{
    auto bucket = index.byName.find(child->name);
    if (bucket == index.byName.end())
        return;
    std::erase(bucket->second, child);
    // Siblings may share a name, so the suffix becomes free only when the last holder has gone.
    if (!bucket->second.empty())
        return;
    index.byName.erase(bucket);
    suffixChanged(index, child->name, false);
}

bool hasSlash(const std::string& name)
{
    return name.find('/') != std::string::npos;
}

// Whether c belongs to the set text of a '[...]'; end is the closing ']'.
bool inSet(std::string_view set, char closing, char c)
{
    for (size_t k = 0; k < set.size(); ++k) {
        if (set[k] == c)
            return true;
        if (k + 1 < set.size() && set[k + 1] == '-') {
            // A range may end on the closing bracket itself.
            const char high = k + 2 < set.size() ? set[k + 2] : closing;
            const auto lo = static_cast<unsigned char>(set[k]);
            const auto hi = static_cast<unsigned char>(high);
            const auto x = static_cast<unsigned char>(c);
            if (x >= lo && x <= hi)
                return true;
        }
    }
    return false;
}

} // namespace

OSCContainer* OSCAddressSpace::newContainer(const std::string& name, OSCContainer* parent)
{
    if (!parent || hasSlash(name))
        return nullptr;
    auto child = std::make_unique<OSCContainer>();
    child->parent = parent;
    child->name = name;
    // Ranks grow in creation order, which lets findChildContainer tell the oldest of several
    // children with one name.
    child->rank = parent->nextRank++;
    OSCContainer* raw = child.get();
    parent->children.push_back(std::move(child));
    // The child keeps its own iterator so that removal needs no search of the siblings.
    raw->place = std::prev(parent->children.end());
    nameTaken(parent->index, raw);
    return raw;
}

void OSCAddressSpace::deleteContainer(OSCContainer* container)
{
    if (!container)
        return;
    container->children.clear();
    container->index.byName.clear();
    container->index.suffixes.clear();
    container->methods.clear();
    container->methodNames.clear();
}

void OSCAddressSpace::removeChildContainer(OSCContainer* parent, OSCContainer* child)
{
    if (!parent || !child || child->parent != parent)
        return;
    countVisits(1);
    // The index must let go first: it looks the child up by its name, and the erase below destroys
    // the child.
    nameLeft(parent->index, child);
    deleteContainer(child);
    parent->children.erase(child->place);
}

bool OSCAddressSpace::renameChildContainer(OSCContainer* parent, OSCContainer* child, const std::string& name)
{
    if (!parent || !child || child->parent != parent || hasSlash(name))
        return false;
    countVisits(1);
    // The old name must leave while child->name still holds it. Place and rank stay, so the child
    // keeps its position among its siblings.
    nameLeft(parent->index, child);
    child->name = name;
    nameTaken(parent->index, child);
    return true;
}

bool OSCAddressSpace::hasChildContainer(const OSCContainer* container, const std::string& name)
{
    return findChildContainer(container, name) != nullptr;
}

OSCContainer* OSCAddressSpace::findChildContainer(const OSCContainer* container, const std::string& name)
{
    if (!container)
        return nullptr;
    auto bucket = container->index.byName.find(name);
    if (bucket == container->index.byName.end())
        return nullptr;
    // The earliest child of that name.
    OSCContainer* first = nullptr;
    // Bucket order is not age order: a renamed child is appended behind younger ones. With ranks 5
    // and 2 in the bucket, the child of rank 2 wins.
    for (OSCContainer* child : bucket->second)
        if (!first || child->rank < first->rank)
            first = child;
    return first;
}

std::string OSCAddressSpace::uniqueChildName(OSCContainer* parent, const std::string& name, const OSCContainer* self)
{
    const auto& byName = parent->index.byName;
    auto holders = [&](const std::string& candidate) -> size_t {
        countVisits(1);
        auto bucket = byName.find(candidate);
        return bucket == byName.end() ? 0 : bucket->second.size();
    };
    // Self is discounted only as the sole holder of its name; if a sibling shares it, the name
    // counts as taken.
    const bool selfOnly = self && holders(self->name) == 1;
    const size_t selfHolds = self && self->name == name && selfOnly ? 1 : 0;
    if (holders(name) == selfHolds)
        return name;
    OSCChildIndex::Suffixes& suffixes = parent->index.suffixes[name];
    // With "a", "a_1" and "a_2" present, next moves on to 3 and "a_3" is the answer; if "a_1" then
    // leaves, free holds 1 and the following call gives "a_1". The result is not reserved: it
    // counts as taken once a child is given it.
    while (suffixes.next < INT_MAX && holders(suffixed(name, suffixes.next)) > 0)
        ++suffixes.next;
    int first = suffixes.next;
    if (!suffixes.free.empty())
        first = std::min(first, *suffixes.free.begin());
    // A child keeps the suffix it has when it is the only one with it.
    std::string base;
    int own = 0;
    // If self is "a_2" and wants "a", its own 2 counts as held, so it is offered here; a lower
    // free count still wins.
    if (selfOnly && splitSuffix(self->name, base, own) && base == name)
        first = std::min(first, own);
    return suffixed(name, first);
}

bool OSCAddressSpace::newMethod(const std::string& name, OSCContainer* container, OSCMethodCallback callback,
                                void* userData)
{
    if (!container || hasSlash(name))
        return false;
    auto method = std::make_unique<OSCMethod>();
    // callbacks and userData run in parallel: entry k of one belongs to entry k of the other, so
    // both must be changed together.
    method->callbacks.push_back(callback);
    method->userData.push_back(userData);
    container->methods[name] = std::move(method);
    container->methodNames.push_back(name);
    return true;
}

void OSCAddressSpace::removeMethod(OSCContainer* container, const std::string& name)
{
    if (!container)
        return;
    auto it = container->methods.find(name);
    if (it == container->methods.end())
        return;
    container->methods.erase(it);
    auto listed = std::find(container->methodNames.begin(), container->methodNames.end(), name);
    if (listed != container->methodNames.end())
        container->methodNames.erase(listed);
}

bool OSCAddressSpace::addMethodCallback(OSCContainer* container, const std::string& name,
                                        OSCMethodCallback callback, void* userData)
{
    if (!container)
        return false;
    auto it = container->methods.find(name);
    if (it == container->methods.end())
        return false;
    it->second->callbacks.push_back(callback);
    it->second->userData.push_back(userData);
    return true;
}

void OSCAddressSpace::removeMethodCallback(OSCContainer* container, const std::string& name, void* userData)
{
    if (!container)
        return;
    auto it = container->methods.find(name);
    if (it == container->methods.end())
        return;
    OSCMethod& method = *it->second;
    auto found = std::find(method.userData.begin(), method.userData.end(), userData);
    if (found != method.userData.end()) {
        const auto index = found - method.userData.begin();
        method.userData.erase(found);
        method.callbacks.erase(method.callbacks.begin() + index);
    } else if (!method.userData.empty()) {
        return;
    }
    if (method.userData.empty())
        removeMethod(container, name);
}

std::string OSCAddressSpace::getContainerPath(const OSCContainer* container)
{
    if (!container || !container->parent)
        return "/";
    // A child "b" of "a" below the root gives "/a/b/"; the root's own name does not appear.
    return getContainerPath(container->parent) + container->name + "/";
}

uint64_t OSCAddressSpace::visits()
{
    return editVisits.load(std::memory_order_relaxed);
}

void OSCAddressSpace::countVisits(uint64_t count)
{
    editVisits.fetch_add(count, std::memory_order_relaxed);
}

OSCCallbackNode* OSCAddressSpace::dispatch(std::string_view pattern, const OSCContainer* container,
                                           OSCCallbackPool& pool)
{
    if (!container)
        return nullptr;
    OSCCallbackNode* list = nullptr;
    // The split comes before any pattern syntax is read, so a slash inside brackets or braces also
    // ends the segment. For "synth/freq", "synth" is matched against child containers and "freq"
    // against the methods of each match.
    const size_t slash = pattern.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view segment = pattern.substr(0, slash);
        const std::string_view rest = pattern.substr(slash + 1);
        for (const auto& child : container->children) {
            if (!patternMatch(segment, child->name))
                continue;
            OSCCallbackNode* found = dispatch(rest, child.get(), pool);
            if (!found)
                continue;
            // The matches of this child are put in front of the earlier ones by linking their tail
            // to the list, so no node is taken or copied.
            OSCCallbackNode* tail = found;
            while (tail->next)
                tail = tail->next;
            tail->next = list;
            list = found;
        }
        return list;
    }
    for (const auto& [name, method] : container->methods) {
        if (!patternMatch(pattern, name))
            continue;
        for (size_t k = 0; k < method->callbacks.size(); ++k) {
            OSCCallbackNode* node = pool.take();
            // An empty pool shortens the result rather than failing it; callbacks already found
            // are kept.
            if (!node)
                continue;
            node->callback = method->callbacks[k];
            node->userData = method->userData[k];
            node->next = list;
            list = node;
        }
    }
    return list;
}

// A set-of-positions walk: after each pattern element, reach[j] says whether
// the pattern so far can match the first j characters of the name. Each
// element costs at most its own length times the name's length, so no
// pattern can make the match take exponential time.
bool OSCAddressSpace::patternMatch(std::string_view p, std::string_view t)
{
    const size_t n = t.size();
    if (n > kMaxMatchedName)
        return p == t;
    // The fixed arrays hold positions 0 to 1024, hence the length limit. For "a*c" against "abc"
    // the reachable sets go {0}, {1}, {1,2,3}, {3}, and the last contains 3, the name's length.
    bool reach[kMaxMatchedName + 1];
    bool next[kMaxMatchedName + 1];
    std::fill(reach, reach + n + 1, false);
    reach[0] = true;

    size_t i = 0;
    while (i < p.size()) {
        std::fill(next, next + n + 1, false);
        const char c = p[i];
        if (c == '*') {
            // A star keeps the earliest reachable position and adds all after it, so later
            // reachable positions add nothing and a run of stars equals one.
            size_t first = 0;
            while (first <= n && !reach[first])
                ++first;
            for (size_t j = first; j <= n; ++j)
                next[j] = true;
            while (i < p.size() && p[i] == '*')
                ++i;
        } else if (c == '?') {
            for (size_t j = 0; j < n; ++j)
                next[j + 1] = reach[j];
            ++i;
        } else if (c == '[') {
            size_t start = i + 1;
            if (start >= p.size())
                return false;
            const bool negated = p[start] == '!';
            if (negated)
                ++start;
            const size_t close = p.find(']', start);
            if (close == std::string_view::npos)
                return false;
            // The set may be empty: "[]" matches nothing, and "[!]" any one character.
            const std::string_view set = p.substr(start, close - start);
            for (size_t j = 0; j < n; ++j)
                if (reach[j] && inSet(set, p[close], t[j]) != negated)
                    next[j + 1] = true;
            i = close + 1;
        } else if (c == '{') {
            // Braces do not nest, and the alternatives are compared literally, so wildcards and
            // backslashes in them have no special meaning. An empty alternative keeps positions as
            // they are: "{,x}b" matches both "b" and "xb".
            const size_t close = p.find('}', i + 1);
            if (close == std::string_view::npos)
                return false;
            std::string_view alternatives = p.substr(i + 1, close - i - 1);
            while (true) {
                const size_t comma = alternatives.find(',');
                const std::string_view alt = alternatives.substr(0, comma);
                for (size_t j = 0; j + alt.size() <= n; ++j)
                    if (reach[j] && t.compare(j, alt.size(), alt) == 0)
                        next[j + alt.size()] = true;
                if (comma == std::string_view::npos)
                    break;
                alternatives.remove_prefix(comma + 1);
            }
            i = close + 1;
        } else if (c == ']' || c == '}') {
            return false;
        } else {
            char literal = c;
            if (c == '\\') {
                if (i + 1 >= p.size())
                    return false;
                literal = p[i + 1];
                ++i;
            }
            for (size_t j = 0; j < n; ++j)
                if (reach[j] && t[j] == literal)
                    next[j + 1] = true;
            ++i;
        }
        // Without a reachable position no later element can restore one, so the walk ends early.
        std::copy(next, next + n + 1, reach);
        if (std::find(reach, reach + n + 1, true) == reach + n + 1)
            return false;
    }
    return reach[n];
}

} // namespace tarvik
