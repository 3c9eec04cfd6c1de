/*
 * Assembles a patch instance around the real document class, with a command processor that does
 * nothing. The constructor prepares modules and the GUI timer before the instance exists; the
 * destructor stops playback before deleting it.
 */
#include "support/DocumentHost.h"

#include "devices/manager/DeviceManager.h"
#include "document/NodletDocument.h"
#include "engine/idle/HostGUITimer.h"
#include "engine/services/CommandProcessor.h"
#include "engine/services/PatchDocument.h"
#include "modules/Register.h"

#include <cstdlib>
#include <filesystem>

namespace tarvik::test {

namespace {

// Satisfies the document's need for a command processor; a submitted command is dropped, neither
// run nor kept for undo.
class UnrecordedCommands : public CommandProcessor {
public:
    void setRedoAccelerator(const std::string&) override {}
    void submitChangeGroup(Nodlet*, Nodlet*) override {}
    void submitReplaceNodlet(Nodlet*, Nodlet*, const std::string&) override {}
};

} // namespace

DocumentHost::DocumentHost(int32_t sampleRate, int32_t blockSize)
{
    // Patches hold built-in modules; binaries without the modules' test
    // environment register them here (a second registration changes nothing).
    registerBuiltinModules();
    // The timer is shared by the process, so setup runs only while it has no idle list; a second
    // host reuses it.
    HostGUITimer* timer = HostGUITimer::instance();
    if (!timer->getGuiIdleList())
        timer->setup();
    InstanceServices services;
    services.makeCommandProcessor = [] { return std::make_unique<UnrecordedCommands>(); };
    services.makeDocument = [](NodletInstance& owner, std::unique_ptr<CommandProcessor> commands) {
        return std::make_unique<NodletDocument>(owner, std::move(commands));
    };
    instance_ = std::make_unique<NodletInstance>(std::move(services));
    instance_->init(sampleRate, blockSize, "", false);
}

DocumentHost::~DocumentHost()
{
    // The device manager may not exist, and it is handed a raw pointer to the instance, so
    // playback has to stop before the reset below.
    DeviceManager* devices = DeviceManager::existing();
    if (devices && devices->isPlaying(instance_.get(), true))
        devices->playStop(instance_.get(), false);
    instance_.reset();
}

bool DocumentHost::open(const std::string& path)
{
    PatchDocument* document = instance_->getDocument();
    return document && document->openDocument(path, nullptr);
}

std::string sourceTreeFile(const std::string& relative)
{
    // CTest names the source tree (NODLET_SOURCE_DIR in the environment), so
    // the build tree may sit anywhere.
    const char* source = std::getenv("NODLET_SOURCE_DIR");
    // An unset and an empty variable both give "", as does a file that does not exist.
    if (!source || !*source)
        return std::string();
    const std::filesystem::path given = std::filesystem::path(source) / relative;
    return std::filesystem::exists(given) ? given.string() : std::string();
}

} // namespace tarvik::test
