#pragma once
#include "document/catalog/GroupFactory.h"
#include "model/registry/Factory.h"

#include <string>

namespace tarvik::test {

// The registry of the built-in modules and the group library, whose one
// application folder is the given one ("<folder>/groups" holds its files),
// for as long as it lives; then both go and the standard set-up is back.
class GroupLibraryRegistry {
public:
    explicit GroupLibraryRegistry(const std::string& applicationFolder)
    {
        GroupFactory::destroy();
        GroupFactory::setFolders({"", {applicationFolder, ""}});
        Factory::destroy();
        FactorySetup setup = FactorySetup::standard();
        setup.groups = GroupFactory::source();
        Factory::setSetup(setup);
        Factory::instance();
    }
    ~GroupLibraryRegistry()
    {
        Factory::destroy();
        Factory::setSetup(FactorySetup::standard());
        GroupFactory::useStandardFolders();
    }
    GroupLibraryRegistry(const GroupLibraryRegistry&) = delete;
    GroupLibraryRegistry& operator=(const GroupLibraryRegistry&) = delete;
};

} // namespace tarvik::test
