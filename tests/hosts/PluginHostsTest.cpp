// The table of hosted formats: the probe program finds each by its name,
// and the preferences' roles name formats of the table.
#include "hosts/PluginHosts.h"

#include "model/registry/Factory.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvik::test {
namespace {

TEST(PluginHostsTest, EveryFormatIsFoundByItsNameOnceAndThePreferencesRolesNameFormats)
{
    std::set<std::string> names;
    for (const PluginHost& host : pluginHosts()) {
        EXPECT_TRUE(names.insert(host.name).second) << host.name;
        EXPECT_EQ(findPluginHost(host.name), &host);
        EXPECT_NE(host.probe, nullptr) << host.name;
        EXPECT_NE(host.source, nullptr) << host.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"vst2", "vst3", "au", "sdk"}));
    EXPECT_EQ(findPluginHost("vst4"), nullptr);
    for (const Factory::Role& role : {Factory::Role::VST, Factory::Role::AU})
        EXPECT_NE(findPluginHost(std::string(role.name())), nullptr) << role.name();
}

} // namespace
} // namespace tarvik::test
