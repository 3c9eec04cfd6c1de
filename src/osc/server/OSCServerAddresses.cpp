/*
 * Keeps the address tree, the registry maps and the windows in step as modules and parameters
 * come, go and change their names. The usual path is the same for each edit: find the entry by
 * UID, change the tree under the receiver's lock, update the registries, then tell the windows.
 * Registry entries hold plain pointers to containers and callback objects, so they must be dropped
 * before or together with what they point to. Lookups outside the lock are possible because the
 * tree is changed on the calling GUI thread alone; the lock keeps the receive thread from
 * dispatching during a change.
 */
#include "osc/server/OSCServer.h"

#include "model/module/Nodlet.h"
#include "model/groups/NodletGroup.h"
#include "model/module/osc/OSCCallback.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/ParameterSource.h"
#include "osc/server/OSCAddressSpace.h"
#include "osc/OSCApplicationCommands.h"
#include "osc/server/OSCReceiver.h"
#include "osc/server/OSCServerWindow.h"
#include "util/threads/MutexLocker.h"
#include "util/StringTools.h"

#include <algorithm>
#include <climits>

namespace tarvik {

namespace {

// A registry map entry set or erased together with its key in the keys by
// container.
template <typename Map, typename KeysIn>
void recordEntry(Map& map, KeysIn& keysIn, const typename Map::key_type& key, const typename Map::mapped_type& value)
{
    // When the key is already known, its entry may point into another container. The key is then
    // taken out of that container's set first, or a later dropEntries for the old container would
    // erase an entry that has moved away.
    auto [entry, added] = map.try_emplace(key, value);
    if (!added) {
        keysIn[entry->second.container].erase(key);
        entry->second = value;
    }
    keysIn[value.container].insert(key);
}

template <typename Map, typename KeysIn>
typename Map::iterator forgetEntry(Map& map, KeysIn& keysIn, typename Map::iterator entry)
{
    // The set is cleaned while the entry still exists, since both container and key are read from
    // it. Sets that become empty are removed, so no container stays listed without entries. The
    // iterator returned is the next entry, which lets a caller erase while walking.
    if (auto keys = keysIn.find(entry->second.container); keys != keysIn.end()) {
        keys->second.erase(entry->first);
        if (keys->second.empty())
            keysIn.erase(keys);
    }
    return map.erase(entry);
}

// Erases every entry of the map that points into the container.
template <typename Map, typename KeysIn>
void dropEntries(Map& map, KeysIn& keysIn, const OSCContainer* container)
{
    // The container serves as a lookup key only and is not read. The cost depends on the number of
    // its own entries, not on the size of the map.
    auto keys = keysIn.find(container);
    if (keys == keysIn.end())
        return;
    OSCAddressSpace::countVisits(keys->second.size());
    // Only the map shrinks in this loop; the set being walked is erased after it.
    for (const auto& key : keys->second)
        map.erase(key);
    keysIn.erase(keys);
}

} // namespace

std::string OSCServer::safeName(const std::string& name)
{
    // Characters are replaced one for one, so "Osc 1/Pitch" becomes "Osc_1_Pitch". Different names
    // can end up equal, as "A B" and "A#B" both give "A_B"; callers therefore make the result
    // unique in its container afterwards.
    std::string safe = name;
    for (char& c : safe) {
        switch (c) {
        case ' ':
        case '#':
        case '*':
        case ',':
        case '/':
        case '?':
        case '[':
        case ']':
        case '{':
        case '}':
            c = '_';
            break;
        default:
            break;
        }
    }
    return safe;
}

std::string OSCServer::containerUID(const OSCContainer* container) const
{
    // The root is not in containerUIDs_ and has to be recognised by its pointer.
    if (container == root_.get())
        return "/";
    auto it = containerUIDs_.find(container);
    return it == containerUIDs_.end() ? std::string() : it->second;
}

std::string OSCServer::uniqueMethodName(const OSCContainer* container, const std::string& name) const
{
    if (!container->methods.count(name))
        return name;
    // The lowest free number wins: with "Gain" and "Gain_1" taken, the answer is "Gain_2".
    for (int n = 1;; ++n) {
        std::string candidate = name + "_" + std::to_string(n);
        if (!container->methods.count(candidate))
            return candidate;
    }
}

void OSCServer::removeOwnedMethod(OSCContainer* container, const std::string& name, void* userData)
{
    // The name alone does not prove ownership, because the method under it may by now belong to
    // another object. It is removed only when its first user datum is the one the caller
    // registered; otherwise nothing happens.
    auto it = container->methods.find(name);
    if (it == container->methods.end() || it->second->userData.empty() || it->second->userData.front() != userData)
        return;
    MutexLocker locker(receiver_->lock());
    OSCAddressSpace::removeMethod(container, name);
}

OSCContainer* OSCServer::getModuleContainer(Nodlet* module)
{
    if (!started_)
        return nullptr;
    // A module without a parent group is the root group, whose methods sit directly at the root.
    // This also ends the recursion below.
    if (!module || !module->getParentGroup())
        return root_.get();
    const std::string uid = module->getUID();
    if (auto it = containers_.find(uid); it != containers_.end())
        return it->second;
    // The containers of the enclosing groups are made first, from the outside in. A module "Osc 1"
    // in a group "Voices" of the root group thus gets /Voices/Osc_1, provided both names are free.
    // The windows hear of the group before the module for the same reason.
    OSCContainer* parent = getModuleContainer(module->getParentGroup());
    if (!parent)
        return nullptr;
    const std::string name = OSCAddressSpace::uniqueChildName(parent, safeName(module->getName()), nullptr);
    OSCContainer* container = nullptr;
    {
        MutexLocker locker(receiver_->lock());
        container = OSCAddressSpace::newContainer(name, parent);
    }
    if (!container)
        return nullptr;
    // These three maps belong together: forgetSubtree erases a container from all of them at once,
    // so a new container has to be entered in all of them.
    parents_[container] = parent;
    containers_[uid] = container;
    containerUIDs_[container] = uid;
    const std::string parentUID = containerUID(parent);
    for (OSCServerWindow* window : windows_)
        window->addContainer(parentUID, uid, name);
    return container;
}

void OSCServer::addParameter(Parameter* parameter)
{
    if (!started_ || !parameter)
        return;
    OSCContainer* container = getModuleContainer(parameter->getOwnerModule());
    if (!container)
        return;
    // The key is made of owner UID and parameter id, not of the object's address, so a new object
    // for the same parameter finds the entry of the old one.
    const ParameterKey key{ownerUID(parameter), parameter->getId()};
    if (auto it = parameterMethods_.find(key); it != parameterMethods_.end()) {
        ParameterMethod& known = it->second;
        // The entry counts only if it points into the container the module has now; iterators of
        // different containers must not be mixed, hence the end iterator of this one.
        auto method = known.container == container ? container->methods.find(known.name) : container->methods.end();
        if (method != container->methods.end() && !method->second->userData.empty() &&
            method->second->userData.front() == known.parameter) {
            // Registered again: the method now reaches this parameter object.
            MutexLocker locker(receiver_->lock());
            // The datum is exchanged in place, so address and callback stay as they are and the
            // windows need no message. The receive thread reads the datum during dispatch, which
            // is why the lock is held.
            method->second->userData.front() = parameter;
            known.parameter = parameter;
            return;
        }
        // The entry no longer matches the tree, so it is cleared away and the parameter registered
        // afresh. known refers into the entry and must be used before forgetEntry destroys it.
        removeOwnedMethod(known.container, known.name, known.parameter);
        forgetEntry(parameterMethods_, parameterKeysIn_, it);
    }
    // Chosen after the old method is gone, so that the parameter can get its former name back
    // instead of one with a suffix.
    const std::string name = uniqueMethodName(container, safeName(parameter->getName()));
    {
        MutexLocker locker(receiver_->lock());
        // On failure neither registry nor windows learn of the parameter, so no entry stands for a
        // method that was not made.
        if (!OSCAddressSpace::newMethod(name, container, &OSCServer::onParameterMessage, parameter))
            return;
    }
    recordEntry(parameterMethods_, parameterKeysIn_, key, {parameter, container, name});
    // Methods placed directly at the root are not announced to the windows here.
    if (container != root_.get()) {
        const std::string uid = containerUID(container);
        for (OSCServerWindow* window : windows_)
            window->addMethod(uid, name);
    }
}

void OSCServer::removeParameter(Parameter* parameter)
{
    if (!started_ || !parameter)
        return;
    auto it = parameterMethods_.find({ownerUID(parameter), parameter->getId()});
    // When a newer object has taken over the key, removing the old object must leave the method of
    // the new one alone.
    if (it == parameterMethods_.end() || it->second.parameter != parameter)
        return;
    // A copy, because forgetEntry destroys the entry while its container and name are still
    // needed.
    const ParameterMethod known = it->second;
    forgetEntry(parameterMethods_, parameterKeysIn_, it);
    removeOwnedMethod(known.container, known.name, parameter);
    const std::string uid = ownerUID(parameter);
    for (OSCServerWindow* window : windows_)
        window->removeMethod(uid, known.name);
}

void OSCServer::addModuleMethod(const std::string& uid, const std::string& method, OSCCallback* callback)
{
    if (!started_)
        return;
    OSCContainer* container = getModuleContainer(findNodletByUID(uid));
    if (!container)
        return;
    // The method name is used as given, without safeName or a suffix. When this callback is
    // already the method's only datum nothing is left to do, which lets rebuildModules offer the
    // same commands again and again.
    auto existing = container->methods.find(method);
    if (existing != container->methods.end() && existing->second->userData.size() == 1 &&
        existing->second->userData.front() == callback)
        return;
    {
        MutexLocker locker(receiver_->lock());
        if (!OSCAddressSpace::newMethod(method, container, &OSCServer::onModuleMethod, callback))
            return;
    }
    recordEntry(moduleMethods_, moduleMethodKeysIn_, {uid, method}, {callback, container});
    const std::string containerId = containerUID(container);
    if (container != root_.get() && !containerId.empty())
        for (OSCServerWindow* window : windows_)
            window->addMethod(containerId, method);
}

void OSCServer::removeModuleMethod(const std::string& uid, const std::string& method)
{
    if (!started_)
        return;
    auto it = moduleMethods_.find({uid, method});
    if (it == moduleMethods_.end())
        return;
    // The callback comes from the registry, since the caller names only UID and method. As in
    // removeParameter, the entry is copied before it is erased.
    const ModuleMethod known = it->second;
    forgetEntry(moduleMethods_, moduleMethodKeysIn_, it);
    removeOwnedMethod(known.container, method, known.callback);
    for (OSCServerWindow* window : windows_)
        window->removeMethod(uid, method);
}

void OSCServer::forgetSubtree(OSCContainer* container, const std::string& self)
{
    // Collects the subtree level by level in a single list: each container visited appends its
    // children to the end. The loop goes by index because push_back may move the storage and would
    // invalidate iterators.
    std::vector<const OSCContainer*> subtree{container};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (const auto& child : subtree[i]->children)
            subtree.push_back(child.get());
    OSCAddressSpace::countVisits(subtree.size());
    std::vector<std::string> uids;
    for (const OSCContainer* c : subtree) {
        if (auto id = containerUIDs_.find(c); id != containerUIDs_.end()) {
            // The UID may meanwhile stand for a different container, so its entry is erased only
            // if it points to this very one.
            if (auto entry = containers_.find(id->second); entry != containers_.end() && entry->second == c) {
                uids.push_back(id->second);
                containers_.erase(entry);
                parents_.erase(c);
                containerUIDs_.erase(id);
            }
        }
        // Done for unregistered containers too.
        dropEntries(parameterMethods_, parameterKeysIn_, c);
        dropEntries(moduleMethods_, moduleMethodKeysIn_, c);
    }
    // The windows hear of them in UID order.
    std::sort(uids.begin(), uids.end());
    // The module itself is left out because removeModule reports it after the tree has changed.
    for (const std::string& uid : uids)
        if (uid != self)
            for (OSCServerWindow* window : windows_)
                window->removeContainer(uid);
}

void OSCServer::removeModule(ParameterSource* source)
{
    if (!started_ || !source)
        return;
    const std::string uid = source->getUID();
    auto it = containers_.find(uid);
    if (it == containers_.end()) {
        // The root group's parameters and commands are methods of the root:
        // they go with their group.
        for (auto p = parameterMethods_.lower_bound({uid, INT_MIN});
             p != parameterMethods_.end() && p->first.first == uid;) {
            removeOwnedMethod(p->second.container, p->second.name, p->second.parameter);
            // Continues with the entry after the erased one; incrementing the old iterator would
            // be invalid.
            p = forgetEntry(parameterMethods_, parameterKeysIn_, p);
        }
        // The keys sort by UID first, so the entries of one UID lie side by side. The walk starts
        // at the first of them and stops where the UID changes.
        for (auto m = moduleMethods_.lower_bound({uid, std::string()});
             m != moduleMethods_.end() && m->first.first == uid;) {
            removeOwnedMethod(m->second.container, m->first.second, m->second.callback);
            m = forgetEntry(moduleMethods_, moduleMethodKeysIn_, m);
        }
        return;
    }
    // Container and parent are read out now because forgetSubtree erases the entry behind the
    // iterator. It has to run before the removal from the tree, as it walks the children, which
    // their parent container owns.
    OSCContainer* container = it->second;
    OSCContainer* parent = container->parent;
    forgetSubtree(container, uid);
    {
        MutexLocker locker(receiver_->lock());
        OSCAddressSpace::removeChildContainer(parent, container);
    }
    for (OSCServerWindow* window : windows_)
        window->removeContainer(uid);
}

void OSCServer::nameChanged(NamedObject* object, const std::string&, const std::string& newName)
{
    if (!started_ || !object)
        return;
    if (auto* module = dynamic_cast<Nodlet*>(object)) {
        const std::string uid = module->getUID();
        auto it = containers_.find(uid);
        // Modules without a container of their own, such as the root group, have no address that
        // could follow the name.
        if (it == containers_.end())
            return;
        OSCContainer* container = it->second;
        OSCContainer* parent = container->parent;
        // Only the name changes. The registries are keyed by UID and by container pointer, so none
        // of their entries has to be touched.
        const std::string name = OSCAddressSpace::uniqueChildName(parent, safeName(newName), container);
        {
            MutexLocker locker(receiver_->lock());
            OSCAddressSpace::renameChildContainer(parent, container, name);
        }
        for (OSCServerWindow* window : windows_)
            window->renameContainer(uid, name);
        return;
    }
    auto* parameter = dynamic_cast<Parameter*>(object);
    if (!parameter)
        return;
    auto it = parameterMethods_.find({ownerUID(parameter), parameter->getId()});
    // A parameter object that is not the registered one must not rename the method of the one that
    // is.
    if (it == parameterMethods_.end() || it->second.parameter != parameter)
        return;
    ParameterMethod& known = it->second;
    OSCContainer* container = known.container;
    auto method = container->methods.find(known.name);
    if (method == container->methods.end())
        return;
    const std::string former = known.name;
    const std::string safe = safeName(newName);
    // The comparison comes first because uniqueMethodName would find the parameter's own method
    // and add a suffix: "Cut off" renamed to "Cut#off" gives "Cut_off" both times and must not
    // turn into "Cut_off_1".
    const std::string name = safe == former ? former : uniqueMethodName(container, safe);
    if (name == former)
        return;
    {
        MutexLocker locker(receiver_->lock());
        // The method object is moved to its new key, not made again, so its callbacks and data
        // survive. Erasing and inserting happen under one lock, so the receive thread cannot meet
        // a moment when the method is missing.
        std::unique_ptr<OSCMethod> moved = std::move(method->second);
        container->methods.erase(method);
        container->methods[name] = std::move(moved);
        auto listed = std::find(container->methodNames.begin(), container->methodNames.end(), former);
        // Overwritten in its place, which keeps the list of names in insertion order.
        if (listed != container->methodNames.end())
            *listed = name;
    }
    // addParameter and removeParameter look the method up by this name, so it must follow the
    // tree.
    known.name = name;
    const std::string uid = ownerUID(parameter);
    for (OSCServerWindow* window : windows_)
        window->renameMethod(uid, former, name);
}

void OSCServer::rebuildModules()
{
    if (!started_)
        return;
    if (ParameterPool* pool = ParameterPool::existing()) {
        // The pool's parameters are copied into a list before the first is registered.
        // addParameter makes the containers it needs on the way, so the order of the list does not
        // matter for finding a parent.
        std::vector<Parameter*> parameters;
        pool->getRegisteredParameters(parameters);
        for (Parameter* p : parameters)
            addParameter(p);
    }
    std::vector<std::string> uids;
    getAllNodletUIDs(uids);
    for (const std::string& uid : uids) {
        Nodlet* module = findNodletByUID(uid);
        // A UID that finds no module is skipped, which also keeps its commands from landing at the
        // root.
        if (!module)
            continue;
        std::vector<std::string> methods;
        module->getOSCMethods(methods);
        for (const std::string& method : methods)
            addModuleMethod(uid, method, module);
        module->registerOSCAddress();
    }
}

bool OSCServer::addMethodAtPath(const std::string& address, OSCCallback* callback)
{
    if (!started_ || !callback)
        return false;
    std::vector<std::string> segments;
    PSimpleStringTokenizer(address, "/", segments);
    if (segments.empty())
        return false;
    // Held for the whole walk, because it both searches and adds containers.
    MutexLocker locker(receiver_->lock());
    OSCContainer* container = root_.get();
    // All segments but the last name containers: for "mixer/ch1/level" the loop finds or makes
    // "mixer" and "ch1", and "level" becomes the method. Containers made here get no UID and no
    // registry entry, which later allows removeMethodAtPath to remove them.
    for (size_t i = 0; i + 1 < segments.size() && container; ++i) {
        OSCContainer* child = OSCAddressSpace::findChildContainer(container, segments[i]);
        container = child ? child : OSCAddressSpace::newContainer(segments[i], container);
    }
    if (!container)
        return false;
    const std::string& name = segments.back();
    // An object listens once per address, however often it registers.
    if (auto method = container->methods.find(name); method != container->methods.end()
        && std::find(method->second->userData.begin(), method->second->userData.end(), static_cast<void*>(callback))
               != method->second->userData.end())
        return true;
    // Several objects can listen at one address: the callback is first offered to a method of that
    // name, and a new method is made only when this answers false.
    if (OSCAddressSpace::addMethodCallback(container, name, &OSCServer::onModuleMethod, callback))
        return true;
    return OSCAddressSpace::newMethod(name, container, &OSCServer::onModuleMethod, callback);
}

bool OSCServer::removeMethodAtPath(const std::string& address, OSCCallback* callback)
{
    if (!started_)
        return false;
    std::vector<std::string> segments;
    PSimpleStringTokenizer(address, "/", segments);
    if (segments.empty())
        return false;
    MutexLocker locker(receiver_->lock());
    // Remembers each container from the root down to the one holding the method, so that the
    // clean-up below can go back up the same way.
    std::vector<OSCContainer*> path{root_.get()};
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        OSCContainer* child = OSCAddressSpace::findChildContainer(path.back(), segments[i]);
        // An address whose containers do not exist leaves the tree unchanged.
        if (!child)
            return false;
        path.push_back(child);
    }
    OSCAddressSpace::removeMethodCallback(path.back(), segments.back(), callback);
    // Registered containers (modules, preferences) stay even when empty.
    for (size_t i = path.size() - 1; i > 0; --i) {
        // Goes from the innermost container outwards: once "level" is gone from "mixer/ch1", an
        // empty "ch1" is removed, and then "mixer" if nothing else is in it. The first container
        // that stays ends the loop, since its parents are not empty either. The root at index 0 is
        // not reached.
        OSCContainer* c = path[i];
        if (!c->methods.empty() || !c->children.empty() || containerUIDs_.count(c))
            break;
        OSCAddressSpace::removeChildContainer(path[i - 1], c);
    }
    return true;
}

std::string OSCServer::getPath(const std::string& uid, const std::string& method)
{
    // The root has no entry in containers_, so its paths are put together directly.
    if (uid == "/")
        return "/" + method;
    auto it = containers_.find(uid);
    if (it == containers_.end())
        return std::string();
    return OSCAddressSpace::getContainerPath(it->second) + method;
}

bool OSCServer::getMethodHelp(const std::string& uid, const std::string& method, std::string& help)
{
    // Commands at the root take their help from the application commands; for other UIDs the
    // module itself is asked.
    if (uid == "/")
        return OSCApplicationCommands::getHelp(method, help);
    Nodlet* module = findNodletByUID(uid);
    return module && module->getOSCMethodHelp(method, help);
}

void OSCServer::getMethodNames(const std::string& uid, std::vector<std::string>& out)
{
    // While the server is off root_ is null and containers_ is empty, so the lookup finds nothing
    // and out stays as it was.
    const OSCContainer* container = uid == "/" ? root_.get() : nullptr;
    if (!container) {
        auto it = containers_.find(uid);
        if (it == containers_.end())
            return;
        container = it->second;
    }
    // Appended in insertion order; what the caller already had in out is kept.
    out.insert(out.end(), container->methodNames.begin(), container->methodNames.end());
}

void OSCServer::getChildContainers(const std::string& uid, std::vector<std::pair<std::string, std::string>>& out)
{
    const OSCContainer* container = uid == "/" ? root_.get() : nullptr;
    if (!container) {
        auto it = containers_.find(uid);
        if (it == containers_.end())
            return;
        container = it->second;
    }
    for (const auto& child : container->children) {
        auto id = containerUIDs_.find(child.get());
        // A child made by addMethodAtPath has no UID, so it is listed by its name alone.
        out.emplace_back(id == containerUIDs_.end() ? std::string() : id->second, child->name);
    }
}

} // namespace tarvik
