#pragma once
#include "hosts/au/NodletAU.h"
#include "hosts/au/units/TestUnitControl.h"
#include "platform/au/PAUComponents.h"
#include "support/LogCapture.h"
#include "support/ModuleBench.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvik::test {

constexpr uint32_t kTestMaker = au::fourCC("Tstv");

// The test units' switches: the same object the modules load.
inline TestUnitControl& testUnitControl()
{
    void* handle = dlopen(NODLET_TEST_UNITS_SO, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    auto control = reinterpret_cast<TestUnitControlProc>(dlsym(handle, "nodletTestUnitControl"));
    EXPECT_NE(control, nullptr);
    return *control();
}

// Scans only the test units' folder (plus more when asked).
inline void useTestUnitFolders(std::vector<std::string> extra = {})
{
    extra.insert(extra.begin(), NODLET_TEST_UNITS);
    PAUComponents::instance().setFolders(std::move(extra));
}

// A module for one test unit, as the factory makes it (name and layout).
inline NodletAU* makeUnitModule(uint32_t type, const char (&subType)[5], int32_t ins, int32_t outs,
                                const std::string& name)
{
    const uint32_t sub = au::fourCC(subType);
    const std::string id = std::to_string(kTestMaker) + "_" + std::to_string(type) + "_" + std::to_string(sub) + "_" +
                           std::to_string(ins) + "_" + std::to_string(outs);
    return new NodletAU(id, type, sub, kTestMaker, name, ins, outs, nullptr);
}

class TestUnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useTestUnitFolders();
        control = &testUnitControl();
        control->reset();
    }
    // Loads the module into the bench (init and start).
    NodletAU& load(NodletAU* module)
    {
        bench.load(module);
        return *module;
    }
    LogCapture log;
    ModuleBench bench{44100, 64};
    TestUnitControl* control = nullptr;
};

} // namespace tarvik::test
