#pragma once
#include "platform/vst3/PVst3Interfaces.h"
#include "util/Singleton.h"

namespace tarvik {

// The host application object handed to every plug-in's initialize: it
// tells the host's name and makes the messages and attribute lists a
// plug-in asks for. It holds no state and counts no references.
//
// Threads: any (no state).
class VST3Host : public Singleton<VST3Host>, public vst3::IHostApplication {
public:
    static constexpr const char* kName = "Tarvik Nodlet";

    vst3::tresult getName(vst3::String128 name) override;
    // A new message or attribute list (one reference, the caller's) when
    // both ids name that interface; otherwise null and kResultFalse.
    vst3::tresult createInstance(vst3::TUID cid, vst3::TUID iid, void** obj) override;
    // FUnknown and IHostApplication; anything else null and kResultFalse.
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }

    virtual ~VST3Host() = default;

private:
    friend class Singleton<VST3Host>;
    VST3Host() = default;
};

} // namespace tarvik
