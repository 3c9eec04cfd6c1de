// The window case of the plug-in formats' conformance table: the same
// opening, closing and reopening over every format, each with our own test
// plug-in, and a module deleted while its window is open. A reopened window
// comes up above the main window (the test's frame), which was raised over
// it in the meantime, as a user's click on it does.
#include "hosts/au/AUTestSupport.h"
#include "hosts/plugins/TestPluginControl.h"
#include "hosts/plugins/TestVst3Control.h"
#include "hosts/sdk/NodletPlug.h"
#include "hosts/vst2/NodletVST.h"
#include "hosts/vst3/NodletVST3.h"
#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"
#include "support/ScratchFolder.h"
#include "widgets/harness/GuiTest.h"
#include "widgets/harness/WindowStacking.h"

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

namespace tarvik::test {
namespace {

namespace fs = std::filesystem;

template <typename Control>
Control* controlOf(const char* library, const char* symbol)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    EXPECT_NE(handle, nullptr) << dlerror();
    auto proc = handle ? reinterpret_cast<Control* (*)()>(dlsym(handle, symbol)) : nullptr;
    EXPECT_NE(proc, nullptr) << symbol;
    return proc ? proc() : nullptr;
}

Nodlet* makeVst2()
{
    controlOf<TestPluginControl>(NODLET_TEST_VST, "nodletTestPluginControl")->reset();
    return new NodletVST("4242", "TestGain", "Test Vendor", NODLET_TEST_VST);
}

// The plug-in's own editor, embedded below the rows.
Nodlet* makeVst2Editor()
{
    TestPluginControl* control = controlOf<TestPluginControl>(NODLET_TEST_VST, "nodletTestPluginControl");
    control->reset();
    control->flags |= vst2::effFlagsHasEditor;
    return new NodletVST("4242", "TestEditor", "Test Vendor", NODLET_TEST_VST);
}

Nodlet* makeVst3()
{
    controlOf<TestVst3Control>(NODLET_TEST_VST3_LIBRARY, "nodletTestVst3Control")->reset();
    return new NodletVST3("{4E6F644C-5465-7374-4566-666563743031}", "Test Effect", "Tarvik Tests",
                          NODLET_TEST_VST3_BUNDLE);
}

Nodlet* makeUnit()
{
    useTestUnitFolders();
    testUnitControl().reset();
    return makeUnitModule(au::kTypeEffect, "tgan", 2, 2, "Gain");
}

// The example bundle the build puts in its plug-in folder, beside the test
// bundles' folder.
Nodlet* makeSdk()
{
    const fs::path build = fs::path(NODLET_TEST_VST3_BUNDLE).parent_path().parent_path();
    return new NodletPlug("com.tarvik.sdk.StereoGain", "Stereo Gain", build / "plugins/NodletExamples.bundle");
}

wxWindow* moduleWindow(Nodlet& module)
{
    return dynamic_cast<wxWindow*>(module.getWindow());
}

// A unit's window is its module's own, not the module window's.
wxWindow* unitWindow(Nodlet& module)
{
    return dynamic_cast<wxWindow*>(dynamic_cast<NodletAU&>(module).getAUWindow());
}

struct WindowKit {
    const char* name;
    Nodlet* (*make)();
    wxWindow* (*window)(Nodlet&);
};

void PrintTo(const WindowKit& k, std::ostream* os)
{
    *os << k.name;
}

const WindowKit kWindowFormats[] = {
    {"VST2", &makeVst2, &moduleWindow},
    {"VST2Editor", &makeVst2Editor, &moduleWindow},
    {"VST3", &makeVst3, &moduleWindow},
    {"AU", &makeUnit, &unitWindow},
    {"SDK", &makeSdk, &moduleWindow},
};

class PluginWindowConformanceTest : public GuiTest, public ::testing::WithParamInterface<WindowKit> {
protected:
    wxWindow* open(Nodlet& module)
    {
        module.showGUI(reinterpret_cast<WindowHandle*>(frame));
        wxWindow* window = GetParam().window(module);
        EXPECT_NE(window, nullptr) << GetParam().name;
        if (window) {
            EXPECT_TRUE(waitUntil([&] { return window->IsShownOnScreen(); })) << GetParam().name;
        }
        return window;
    }
    static bool openUI(Nodlet& module)
    {
        bool on = false;
        if (Parameter* p = module.getParameter(Nodlet::ParamOpenUI))
            p->getValue(on);
        return on;
    }
    ScratchFolder home;
    ScopedEnv homeEnv{"HOME", home.path()};
};

TEST_P(PluginWindowConformanceTest, TheWindowOpensClosesReopensAndGoesWithItsModule)
{
    auto bench = std::make_unique<ModuleBench>(44100, 64);
    Nodlet& module = bench->load(GetParam().make());
    ASSERT_TRUE(module.isEnabled()) << GetParam().name;
    wxWindow* window = open(module);
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->GetClientSize().GetWidth(), 0);
    EXPECT_GT(window->GetClientSize().GetHeight(), 0);
    pump(50);
    screenshot(window, std::string("plugin-window-") + GetParam().name);

    EXPECT_TRUE(stackedAbove(window, frame)) << "a new window opens in front";
    window->Close();
    pump(50);
    EXPECT_FALSE(openUI(module)) << "the module knows its window closed";
    frame->Raise();
    pump(50);
    wxWindow* again = open(module);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsShown());
    pump(50);
    EXPECT_TRUE(stackedAbove(again, frame)) << "the reopened window is behind the main window";
    // Deleting the module with its window open takes the window along.
    bench.reset();
    pump(50);
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginWindowConformanceTest, ::testing::ValuesIn(kWindowFormats),
                         [](const ::testing::TestParamInfo<WindowKit>& info) { return info.param.name; });

} // namespace
} // namespace tarvik::test
