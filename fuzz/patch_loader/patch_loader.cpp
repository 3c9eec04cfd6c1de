// Patch, group and selection documents as a file or the clipboard holds
// them. Input: one line naming the reader ("patch" or "selection"), then the
// document. Whatever the document, the reader builds something or nothing
// and never crashes; what it built is written back as a well-formed
// document that loads again.
#include "FuzzSupport.h"
#include "document/xml/XMLInput.h"
#include "document/xml/XMLSerializer.h"
#include "model/context/DSPInfo.h"
#include "model/context/NodletContext.h"
#include "model/registry/Factory.h"
#include "model/groups/NodletGroup.h"
#include "model/sync/SyncSourceManager.h"
#include "modules/Register.h"
#include "util/Log.h"
#include "util/threads/MutexOLD.h"

#include <memory>
#include <sstream>
#include <string>
#include <tinyxml2.h>

namespace {

// A patch instance without processing: what the builders give every module.
class FuzzContext : public tarvik::NodletContext {
public:
    // Registrations are dropped and removals report that nothing was found, so no idle, FFT or
    // clock callback reaches a module through this context.
    void addGuiIdleListener(tarvik::GuiIdleListener*) override {}
    void addNonGuiIdleListener(tarvik::NonGuiIdleListener*) override {}
    void addFFTSyncListener(tarvik::FFTSyncListener*) override {}
    void addPreClockListener(tarvik::ClockListener*) override {}
    void addPostClockListener(tarvik::ClockListener*) override {}
    bool removeGuiIdleListener(tarvik::GuiIdleListener*) override { return false; }
    bool removeNonGuiIdleListener(tarvik::NonGuiIdleListener*) override { return false; }
    bool removeFFTSyncListener(tarvik::FFTSyncListener*) override { return false; }
    bool removePreClockListener(tarvik::ClockListener*) override { return false; }
    bool removePostClockListener(tarvik::ClockListener*) override { return false; }
    // This and the other pointer getters lend out the context's own members, so the context must
    // outlive every module that was given it.
    tarvik::SyncSourceManager* getSyncSourceManager() override { return &sources; }
    tarvik::DSPInfo* getDSPInfo() override { return &dsp; }
    void pushEvent(unsigned, const tarvik::InstanceEvent*) override {}
    tarvik::MutexOLD* getGraphLock() override { return &graph; }
    bool isOffline() const override { return false; }

    tarvik::DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    tarvik::SyncSourceManager sources;
    tarvik::MutexOLD graph{"GraphFuzz", false};
};

std::string written(tarvik::NodletGroup* root)
{
    tarvik::XMLSerializer writer;
    std::ostringstream out;
    writer.save(root, out, nullptr, true);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static's initializer runs once, on the first input, so the log is silent and the modules
    // are registered before any document is read.
    static const bool quiet = [] {
        tarvik::Log::setSink([](tarvik::Log::Level, const std::string&) {}, true);
        tarvik::registerBuiltinModules();
        tarvik::Factory::setSetup(tarvik::FactorySetup::standard());
        return true;
    }();
    (void)quiet;
    tarvik::fuzz::FuzzLines in(data, size);
    const std::string_view mode = in.line();
    const std::string text(in.rest());
    // Declared before both groups: locals are destroyed in reverse order, so the modules go first
    // and their context last.
    FuzzContext context;
    std::unique_ptr<tarvik::NodletGroup> root;
    // Only the exact word selects this branch; any other first line, even an empty one, is read as
    // a patch.
    if (mode == "selection") {
        root = std::make_unique<tarvik::NodletGroup>(nullptr);
        root->init(&context, &context.dsp);
        tarvik::XMLSerializer reader;
        std::vector<tarvik::Nodlet*> windows;
        // The selection is built into a group that already exists, so root is never null here, and
        // a document that adds nothing still goes through the write and reload below.
        reader.buildSelection(text, root.get(), &context, &windows, false, nullptr, false);
    } else {
        tarvik::XMLSerializer reader;
        root = reader.loadText(text, &context, nullptr);
        // A refused patch must come with a reason.
        NODLET_FUZZ_CHECK(root || !reader.loadError.empty());
    }
    if (!root)
        return 0;
    root->finishLoad();
    const std::string first = written(root.get());
    tinyxml2::XMLDocument check;
    std::string error;
    // Parsing the text on its own first tells malformed XML apart from a well-formed document that
    // the loader refuses.
    NODLET_FUZZ_CHECK(tarvik::XMLInput::parseText(first, check, error));
    // The first tree is gone before the second is built, so the two never share the context; the
    // text is a separate string and survives.
    root.reset();
    tarvik::XMLSerializer again;
    std::unique_ptr<tarvik::NodletGroup> reloaded = again.loadText(first, &context, nullptr);
    // A written selection must load as a patch too. Only success is checked here, not that both
    // trees are equal.
    NODLET_FUZZ_CHECK(reloaded != nullptr);
    return 0;
}
