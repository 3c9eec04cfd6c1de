/*
 * Gives the SDK host tests access to the scripted bundle and small helpers around it.
 * scriptedControl() loads the bundle's library and resets its one shared control record, through
 * which a test sets answers and later reads back the recorded calls. It has to run before
 * makeScripted()'s plug-in is used, since the reset also wipes the recorded host and instance
 * pointers. The remaining helpers build parameter records, call the host back and stand in for its
 * clock.
 */
#pragma once
#include "SDKTestControl.h"
#include "hosts/common/ProbeRunner.h"
#include "hosts/sdk/SDKPluginFormat.h"
#include "hosts/sdk/SDKProbe.h"
#include "hosts/sdk/NodletPlug.h"
#include "model/context/Clock.h"
#include "platform/bundle/PBundleCode.h"
#include "support/ModuleBench.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tarvik::test {

inline std::string sdkTestBundle(const std::string& name)
{
    return std::string(NODLET_SDK_TEST_BUNDLES) + "/" + name + ".bundle";
}

// The scripted bundle's switches and records, reset to: 1 audio input and
// output, no parameters, accepting, one panel column.
inline SDKTestControl& scriptedControl()
{
    const std::string library = sdkTestBundle("Scripted") + "/Contents/" + PBundleCode::architecture() +
                                "-linux/Scripted.so";
    // The handle isn't closed, and RTLD_NODELETE keeps the library mapped even when other users
    // close theirs, so the returned reference stays valid. Loading the same file again yields the
    // same control record.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    EXPECT_NE(handle, nullptr) << dlerror();
    auto control = reinterpret_cast<SDKTestControlProc>(dlsym(handle, "sdkTestControl"));
    EXPECT_NE(control, nullptr);
    SDKTestControl& c = *control();
    std::memset(&c, 0, sizeof c);
    c.pinCounts[0] = 1;
    c.pinCounts[1] = 1;
    c.accept = 1;
    c.columns = 1;
    return c;
}

// The scan as the application runs it: each bundle asked in a child.
inline SDKPluginFormat::Probe childProbe()
{
    return [runner = ProbeRunner(NODLET_PROBE_PROGRAM)](const std::string& bundle) {
        return SDKProbe::inChild(runner, bundle);
    };
}

inline NodletPlug* makeScripted(const std::string& typeId = "com.tarvik.test.sdk.Scripted")
{
    return new NodletPlug(typeId, "Scripted", sdkTestBundle("Scripted"));
}

// Builds a visible slider parameter. The record starts zeroed and the copy stops one byte short,
// so even a name that is too long stays terminated; unit, decimals and curve stay zero.
inline NodletSDKParamInfo numberInfo(int64_t id, const char* name, double value, double minimum, double maximum)
{
    NodletSDKParamInfo p{};
    p.id = id;
    std::strncpy(p.name, name, sizeof p.name - 1);
    p.kind = NODLET_SDK_KIND_NUMBER;
    p.control = NODLET_SDK_CONTROL_SLIDER;
    p.visible = 1;
    p.marksModified = 1;
    p.u.number.defaultValue = value;
    p.u.number.minimum = minimum;
    p.u.number.maximum = maximum;
    return p;
}

// Copies the opcodes recorded since index from, which must not exceed opcodeCount: with 5
// recorded, from 3 gives the last two.
inline std::vector<int32_t> opcodesOf(const SDKTestControl& c, int32_t from = 0)
{
    return std::vector<int32_t>(c.opcodes + from, c.opcodes + c.opcodeCount);
}

inline int64_t callback(NodletSDKHostRecord* host, int32_t opcode, int64_t id, void* ptr)
{
    return host->callback(host, opcode, id, ptr);
}

// A context that keeps its post-clock listeners, as the instance's clock does.
class ClockedContext : public BenchContext {
public:
    void addPostClockListener(ClockListener* l) override { postClock.push_back(l); }
    // Removes one registration, the earliest, and answers false for a listener that isn't
    // registered.
    bool removePostClockListener(ClockListener* l) override
    {
        auto it = std::find(postClock.begin(), postClock.end(), l);
        if (it == postClock.end())
            return false;
        postClock.erase(it);
        return true;
    }
    std::vector<ClockListener*> postClock;
};

} // namespace tarvik::test
