#pragma once
#include "hosts/plugins/TestPluginControl.h"
#include "hosts/vst2/NodletVST.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik::test {

// The test plug-in's switches, reset for each test: the same shared object
// the module loads, reached through its exported control.
inline TestPluginControl& testPluginControl(const char* path = NODLET_TEST_VST)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    auto control = reinterpret_cast<ControlProc>(dlsym(handle, "nodletTestPluginControl"));
    EXPECT_NE(control, nullptr);
    return *control();
}

// A module for the test plug-in (type id "<id>_2_2" as the factory makes it).
inline NodletVST* makeTestModule(const std::string& typeId = "4242", const char* path = NODLET_TEST_VST)
{
    return new NodletVST(typeId, "TestGain", "Test Vendor", path);
}

class TestPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control = &testPluginControl();
        control->reset();
    }
    TestPluginControl* control = nullptr;
};

} // namespace tarvik::test
