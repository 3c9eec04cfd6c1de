// Module text commands, OSC methods, parameter texts and values and custom
// data on real modules of the built-in catalogue, as a patch file, a window
// or an OSC sender gives them, with blocks processed between them. Input:
// the first line picks the module (a type id, or any text, which picks one by
// its bytes); each further line is one step, its fields split by tabs:
//   osc <method> [i:<int>|f:<float>|s:<text>]...   an OSC message
//   cmd <command> <argument>                        a module command
//   param <id> <text>                               a parameter text
//   value <id> <number>                             a parameter value as a
//                                                   window sets it ("nan",
//                                                   "inf", "1e308" too)
//   prop <key> <value>                              a property, then a load
//   save                                            the module's custom data
//                                                   written and read back
//   settings <rate> <block size>                    new DSP settings
//   block [<events>]                                one block, each MIDI and
//                                                   discrete input fed up to
//                                                   64 events (20 notes and
//                                                   20 controllers by default)
//   tick                                            one block of a sync source
// Commands that OSC queues for the GUI thread run after each step. Blocks
// run under the allocation guard: processing never allocates.
#include "FuzzSupport.h"
#include "files/media/PxAudioFile.h"
#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "model/registry/BasicNodletsFactory.h"
#include "model/sync/MusicalPosition.h"
#include "model/sync/SyncSource.h"
#include "modules/Register.h"
#include "modules/transport/SyncTransport.h"
#include "platform/hid/PHIDMemorySystem.h"
#include "support/AllocationGuard.h"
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

// A block with events on every MIDI and discrete input, as a dense block
// of a real patch brings them: count of them, notes and controllers in turn.
void processBlock(Nodlet& module, int count)
{
    const auto n = static_cast<int32_t>(module.getDSPInfo()->bufferSize);
    for (size_t port = 0; port < module.getNumInputs(SignalMIDI); ++port) {
        std::vector<MIDIEvent>& events = module.getMIDIInputEvents(port);
        events.clear();
        for (int k = 0; k < count; ++k) {
            MIDIEvent e;
            e.offset = std::min<int32_t>(k, n - 1);
            e.status = uint8_t(k % 2 ? 0xB0 | (k % 16) : 0x90 | (k % 16));
            e.data1 = uint8_t((k * 7) & 0x7F);
            e.data2 = uint8_t((k * 13) & 0x7F);
            events.push_back(e);
        }
    }
#ifdef NODLET_DISCRETE
    for (size_t port = 0; port < module.getNumInputs(SignalDiscrete); ++port) {
        std::vector<DiscreteEvent>& events = module.getDiscreteInputEvents(port);
        events.clear();
        for (int k = 0; k < count; ++k) {
            DiscreteEvent e;
            e.offset = static_cast<uint32_t>(std::min<int32_t>(k, n - 1));
            e.value = k % 3 ? double(k) : -1e308;
            e.kind = k % 3;
            events.push_back(e);
        }
    }
#endif
    // The outputs start each block empty, as the engine leaves them.
    for (size_t port = 0; port < module.getNumOutputs(SignalMIDI); ++port)
        module.getMIDIOutputEvents(port).clear();
#ifdef NODLET_DISCRETE
    for (size_t port = 0; port < module.getNumOutputs(SignalDiscrete); ++port)
        module.getDiscreteOutputEvents(port).clear();
#endif
    const uint64_t before = test::AllocationGuard::allocations();
    {
        test::AllocationGuard guard;
        module.process();
    }
    NODLET_FUZZ_CHECK(test::AllocationGuard::allocations() == before);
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
    // Buffers and files hold at most 64 MB of samples here: a buffer as long
    // as the machine's memory allows is the module's to take, the fuzzer's
    // limit is 2 GB, and the refusal is a path to run too.
    tarvik::PxAudioFile::setSampleMemoryLimit(uint64_t(64) << 20);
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
    std::unique_ptr<DSPInfo> changed;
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
        } else if (kind == "value") {
            int id = 0;
            double value = 0.0;
            std::from_chars(one.data(), one.data() + one.size(), id);
            std::from_chars(two.data(), two.data() + two.size(), value);
            if (Parameter* p = module->getParameter(id)) {
                module->setParameterDouble(p, value);
                module->fireParameterUpdate(p, true);
            }
        } else if (kind == "save") {
            module->preSave();
            for (const std::string& key : module->getPropertyKeys())
                module->setProperty(key, module->getProperty(key));
            module->postLoad();
        } else if (kind == "settings") {
            int32_t rate = 44100, block = 256;
            std::from_chars(one.data(), one.data() + one.size(), rate);
            std::from_chars(two.data(), two.data() + two.size(), block);
            // Rates up to 768 kHz, blocks up to 4096: what the settings offer.
            auto next = std::make_unique<DSPInfo>(std::clamp(rate, 8000, 768000), std::clamp(block, 1, 4096), 512, 2,
                                                  0, 0);
            module->preDSPInfoChanged();
            module->resetDSPInfo(next.get());
            changed = std::move(next);
        } else if (kind == "block") {
            int count = 40;
            std::from_chars(one.data(), one.data() + one.size(), count);
            processBlock(*module, std::clamp(count, 0, 64));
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
