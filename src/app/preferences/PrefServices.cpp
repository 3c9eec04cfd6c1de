/*
 * Connects the preference pages to the running program. forOpenPatch copies plain values once
 * (rates, folders, the slave switch) and wraps the live actions in functions. Some of these hold
 * the raw instance or device manager pointer, so they may be called only while those objects
 * exist. Where an object is missing, its functions stay empty and its values keep their defaults,
 * and the pages test a function before calling it. The prevent-sleep flag stands apart as
 * process-wide state.
 */
#include "app/preferences/PrefServices.h"

#include "app/NodletApp.h"
#include "devices/manager/DeviceManager.h"
#include "engine/NodletInstance.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "widgets/ResourceFolders.h"

#include <atomic>

namespace tarvik {

namespace {
std::atomic<bool> preventSleep{false};
}

bool PrefServices::preventIdleSleep()
{
    // Relaxed order is enough because no other data is published through this flag.
    return preventSleep.load(std::memory_order_relaxed);
}

void PrefServices::setPreventIdleSleepFlag(bool on)
{
    preventSleep.store(on, std::memory_order_relaxed);
}

void PrefServices::rebuildRegistryFactory(Factory::Role role)
{
    Factory* registry = Factory::instance();
    NodletFactory* factory = registry->getFactory(role);
    if (!factory)
        return;
    // Withdrawal comes first, while the factory still holds the state its entries were offered
    // with; the second offer then works from the cleared caches.
    registry->removeFactoryEntries(factory);
    factory->clearCaches();
    registry->addFactoryEntries(factory);
}

PrefServices PrefServices::forOpenPatch(NodletInstance* instance, Patchbay* canvas)
{
    PrefServices services;
    services.canvas = canvas;
    for (int i = 0; i < ResourceFolders::kApplicationFolderCount; ++i)
        services.appFolders[i] = ResourceFolders::applicationFolder(i);
    if (NodletApp* app = NodletApp::current()) {
        services.slaveMode = app->slaveMode;
        services.setManualPluginResize = [](bool on) {
            // Looks the application up again at call time, so the call does nothing once there is
            // no current one.
            if (NodletApp* current = NodletApp::current())
                current->manualPluginResize = on;
        };
    }
    if (instance) {
        if (DSPInfo* info = instance->getDSPInfo()) {
            services.sampleRate = static_cast<int>(info->intSampleRate);
            services.blockSize = static_cast<int>(info->bufferSize);
        }
        if (DeviceManager* devices = DeviceManager::existing()) {
            for (int32_t i = 0; i < devices->getNumAudioDevices(); ++i) {
                const AudioDeviceRecord* record = devices->getAudioDevice(i);
                if (record && record->inUse() && record->device) {
                    // Keeps the index, not the record, and fetches the record on each call; a null
                    // record counts as refusing the rate. The first device in use wins.
                    services.deviceAcceptsRate = [devices, i](uint32_t rate) {
                        const AudioDeviceRecord* r = devices->getAudioDevice(i);
                        return r && r->acceptsRate(rate);
                    };
                    break;
                }
            }
        }
        services.resetDSP = [instance](int rate, int block, int fft, int overlap, int precise) {
            instance->resetStaticDSP(rate, block, fft, overlap, precise, true);
        };
        services.postConfigChanged = [instance](const std::string& key, const std::string& value) {
            InstanceEvent event(InstanceEvent::ConfigChanged, "");
            event.setText(key);
            event.setText2(value);
            instance->pushEvent(InstanceEvent::ConfigChanged, &event);
        };
    }
    services.showMessage = [](const std::string& text, UserMessenger::Kind kind) {
        UserMessenger::message(text, kind, UserMessenger::ButtonOK);
    };
    services.setPreventIdleSleep = &PrefServices::setPreventIdleSleepFlag;
    services.rebuildFactory = &PrefServices::rebuildRegistryFactory;
    return services;
}

} // namespace tarvik
