#pragma once
#include "document/NodletDocument.h"
#include "engine/NodletInstance.h"
#include "engine/services/CommandProcessor.h"
#include "model/context/DSPInfo.h"
#include "model/context/UserMessenger.h"
#include "model/groups/NodletGroup.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/registry/Factory.h"
#include "support/FakeNodletContext.h"

#include <memory>
#include <string>
#include <vector>

namespace tarvik::test {

// Records the messages shown to the user while alive.
class MessageRecorder : public UserMessenger {
public:
    MessageRecorder() { install(this); }
    ~MessageRecorder() override { install(nullptr); }
    bool showMessage(const std::string& text, Kind, int, bool) override
    {
        messages.push_back(text);
        return true;
    }
    void showAlert(const std::string& message, const std::string&, Kind) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

// A small module of any type id: one sample input and output, a real "Gain"
// (id 0), a text "Label" (id 1) and a switch "On" (id 2).
class PresetModule : public Nodlet {
public:
    explicit PresetModule(const std::string& type = "com.tarvik.test.Preset")
    {
        declare(type, "Preset Module");
        setInstanceName("Preset Module");
        setChannels(SignalSample, 1, 1);
        addParameter(new Parameter(this, 0, "Gain", 0.5, 0.0, 1.0, 0.01, 1, true, "", 2, 0));
        addParameter(new Parameter(this, 1, "Label", std::string("text"), 4, true));
        addParameter(new Parameter(this, 2, "On", true, 2, true));
    }
    void process() override {}
    void setGUITypeValue(int32_t t) { changeCapabilities().window(t); }
};

// An instance of the real document (no editing history), 64-frame blocks;
// document is set to it. Its patch is none until one is opened.
inline std::unique_ptr<NodletInstance> makeDocumentInstance(NodletDocument*& document)
{
    InstanceServices services;
    services.makeDocument = [&document](NodletInstance& owner, std::unique_ptr<CommandProcessor> commands) {
        auto made = std::make_unique<NodletDocument>(owner, std::move(commands));
        document = made.get();
        return made;
    };
    auto instance = std::make_unique<NodletInstance>(services);
    instance->init(44100, 64, "", false);
    return instance;
}

// A DSP context with a group fixture helper.
struct DocumentContext {
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};

    std::unique_ptr<NodletGroup> makeRoot()
    {
        auto root = std::make_unique<NodletGroup>(nullptr);
        root->init(&context, &dsp);
        return root;
    }
    // A built-in module of the type, made by the registry.
    Nodlet* make(NodletGroup& group, const std::string& type)
    {
        Factory::setSetup(FactorySetup::standard());
        Nodlet* module = Factory::instance()->newInstance(&context, type, "");
        module->init(&context, &dsp);
        group.addNodlet(module);
        return module;
    }
    template <class T, class... Args>
    T* add(NodletGroup& group, Args... args)
    {
        T* module = new T(args...);
        module->init(&context, &dsp);
        group.addNodlet(module);
        return module;
    }
};

} // namespace tarvik::test
