// Module text commands, OSC methods and parameter texts on real modules of
// the built-in catalogue, as a patch file, a window or an OSC sender gives
// them. Input: the first line picks the module (a type id, or any text, which
// picks one by its bytes); each further line is one step, its fields split
// by tabs:
//   osc <method> [i:<int>|f:<float>|s:<text>]...   an OSC message
//   cmd <command> <argument>                        a module command
//   param <id> <text>                               a parameter text
//   prop <key> <value>                              a property, then a load
//   tick                                            one block of a sync source
// Commands that OSC queues for the GUI thread run after each step.
#include "FuzzSupport.h"
#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/registry/BasicNodletsFactory.h"
#include "model/sync/MusicalPosition.h"
#include "model/sync/SyncSource.h"
#include "modules/Register.h"
#include "modules/transport/SyncTransport.h"
#include "platform/hid/PHIDMemorySystem.h"
#include "support/FakeNodletContext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tarvik;

std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

OSCArgument argumentOf(std::string_view field)
{
    OSCArgument a;
    const std::string_view value = field.size() >= 2 ? field.substr(2) : std::string_view();
    if (field.starts_with("i:")) {
        a.type = OSCArgument::Int;
        std::from_chars(value.data(), value.data() + value.size(), a.intValue);
    } else if (field.starts_with("f:")) {
        a.type = OSCArgument::Float;
        std::from_chars(value.data(), value.data() + value.size(), a.floatValue);
    } else {
        a.type = OSCArgument::String;
        a.stringValue = std::string(value);
    }
    return a;
}

// The transport's own promises: a valid signature and positions that are
// finite, not negative and shown as their fields.
void checkTransport(const SyncTransport& transport)
{
    NODLET_FUZZ_CHECK(MusicalPosition::isValidSignature(transport.getNumerator(),
                                                        transport.getDenominator()));
    for (const MusicalPosition& p : {transport.getCurrent(), transport.getIn(), transport.getOut()}) {
        NODLET_FUZZ_CHECK(std::isfinite(p.position) && p.position >= 0.0);
        NODLET_FUZZ_CHECK(p.position <= MusicalPosition::kMaxQuarterNotes);
        NODLET_FUZZ_CHECK(p.bar >= 1 && p.beat >= 1 && p.tick >= 0);
    }
}

struct Catalogue {
    Catalogue()
    {
        factory.list(entries);
        for (const auto& row : BasicNodletsCatalogue::rows())
            ids.emplace_back(row.typeId);
    }
    BasicNodletsFactory factory;
    std::vector<FactoryEntry> entries;
    std::vector<std::string> ids;
};

Catalogue& catalogue()
{
    static Catalogue c;
    return c;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvik::fuzz::quietLog();
    // No input device of the machine is read while fuzzing.
    tarvik::PHIDSystem::install(std::make_unique<tarvik::PHIDMemorySystem>());
    tarvik::registerBuiltinModules();
    catalogue();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvik::fuzz::FuzzLines in(data, size);
    Catalogue& all = catalogue();
    const std::string first(in.line());
    std::string typeId = first;
    if (std::find(all.ids.begin(), all.ids.end(), first) == all.ids.end()) {
        size_t pick = 0;
        for (unsigned char c : first)
            pick = pick * 31 + c;
        typeId = all.ids[pick % all.ids.size()];
    }

    static DSPInfo dsp(44100, 256, 512, 2, 0, 0);
    test::FakeNodletContext context(&dsp);
    std::unique_ptr<Nodlet> module(all.factory.create(&context, typeId));
    if (!module)
        return 0;
    module->setContext(&context);
    module->init(&context, &dsp);
    module->start();
    auto* transport = dynamic_cast<SyncTransport*>(module.get());
    const std::string address = "/" + module->getName() + "/";

    size_t steps = 0;
    while (!in.rest().empty() && ++steps <= 64) {
        const std::vector<std::string_view> fields = fieldsOf(in.line());
        const std::string_view kind = fields[0];
        const std::string one = fields.size() > 1 ? std::string(fields[1]) : std::string();
        const std::string two = fields.size() > 2 ? std::string(fields[2]) : std::string();
        // Modules save files where their texts say (takes, frozen spectra,
        // sequences): keep every name inside the runner's scratch folder.
        if (kind != "osc" && (one.find('/') != std::string::npos || two.find('/') != std::string::npos))
            continue;
        if (kind == "osc") {
            std::vector<OSCArgument> args;
            for (size_t i = 2; i < fields.size(); ++i)
                args.push_back(argumentOf(fields[i]));
            module->oscMessage(address + one, args);
        } else if (kind == "cmd") {
            module->executeCommand(one, two);
        } else if (kind == "param") {
            int id = 0;
            std::from_chars(one.data(), one.data() + one.size(), id);
            if (module->setParameterValue(id, two))
                module->fireParameterUpdate(module->getParameter(id), true);
        } else if (kind == "prop") {
            module->setProperty(one, two);
            module->postLoad();
        } else if (kind == "tick") {
            if (auto* source = dynamic_cast<SyncSource*>(module.get()))
                source->connectListeners();
        }
        // The GUI thread's turn: commands that OSC queued.
        const std::vector<InstanceEvent> queued = std::move(context.events);
        context.events.clear();
        for (const InstanceEvent& event : queued)
            if (event.kind == InstanceEvent::ModuleCommand)
                module->executeCommand(event.text, event.text2);
        if (transport)
            checkTransport(*transport);
    }
    module->stop();
    return 0;
}
