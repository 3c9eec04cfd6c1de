#pragma once
#include "hosts/plugins/TestVst3Control.h"
#include "hosts/vst3/NodletVST3.h"
#include "platform/bundle/PBundleCode.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace tarvik::test {

// The test bundles' paths (built beside the tests) and their class ids.
inline std::string testBundle(const char* name = "NodletTestVst3")
{
    std::string path(NODLET_TEST_VST3_FOLDER);
    path.append("/").append(name).append(".vst3");
    return path;
}
inline std::string testLibrary(const char* name = "NodletTestVst3")
{
    return testBundle(name) + "/Contents/" + PBundleCode::architecture() + "-linux/" + name + ".so";
}
constexpr const char* kEffectClass = "{4E6F644C-5465-7374-4566-666563743031}";
constexpr const char* kSynthClass = "{4E6F644C-5465-7374-5379-6E7468303031}";

// The switches of the loaded test bundle: the same object the module loads.
inline TestVst3Control& testVst3Control()
{
    void* handle = dlopen(testLibrary().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    EXPECT_NE(handle, nullptr) << dlerror();
    auto control = reinterpret_cast<Vst3ControlProc>(dlsym(handle, "nodletTestVst3Control"));
    EXPECT_NE(control, nullptr);
    return *control();
}

class Vst3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        control = &testVst3Control();
        control->reset();
    }
    static NodletVST3* makeEffect()
    {
        return new NodletVST3(kEffectClass, "Test Effect", "Tarvik Tests", testBundle());
    }
    static NodletVST3* makeSynth()
    {
        return new NodletVST3(kSynthClass, "Test Synth", "Tarvik Tests", testBundle());
    }
    TestVst3Control* control = nullptr;
};

} // namespace tarvik::test
