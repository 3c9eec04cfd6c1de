#pragma once
#include "document/NodletDocument.h"
#include "editor/commands/history/EditHistory.h"
#include "engine/NodletInstance.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarvik::test {

// A running instance as the application makes it, before its windows: the
// real document with the editing history, an empty untitled patch opened
// from folder. document is set to the instance's document (also when a later
// new or opened patch replaces it). Instance: NodletInstance or a test's
// class derived from it.
template <class Instance = NodletInstance>
std::unique_ptr<NodletInstance> makeEditedInstance(NodletDocument*& document, const ScratchFolder& folder,
                                                   int32_t blockSize = 512)
{
    InstanceServices services;
    services.makeCommandProcessor = [] { return std::make_unique<EditHistory>(); };
    services.makeDocument = [&document](NodletInstance& owner, std::unique_ptr<CommandProcessor> commands) {
        auto made = std::make_unique<NodletDocument>(owner, std::move(commands));
        document = made.get();
        return made;
    };
    std::unique_ptr<NodletInstance> instance = std::make_unique<Instance>(services);
    instance->init(44100, blockSize, "", false);
    const std::string untitled = "Untitled";
    LogCapture quiet;
    document->openDocument(folder / "none.nodlet", &untitled);
    return instance;
}

} // namespace tarvik::test
