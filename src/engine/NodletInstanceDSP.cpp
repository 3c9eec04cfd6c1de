// A change of the patch's DSP settings, step by step, and the offline switch.
#include "engine/NodletInstance.h"

#include "engine/services/CanvasLink.h"
#include "engine/services/DeviceControl.h"
#include "engine/services/MainWindowLink.h"
#include "engine/services/PatchDocument.h"
#include "model/context/Clock.h"
#include "model/context/DSPInfo.h"
#include "model/context/FFTSync.h"
#include "model/context/GroupAccess.h"
#include "model/context/UserMessenger.h"
#include "model/dsp/FFTReal.h"
#include "model/module/Nodlet.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"

#include <cstdlib>
#include <unistd.h>

namespace tarvik {

// One change's course: the method taken (a change that cannot save the
// patch falls back to keeping it in memory), whether processing ran, and
// the patch's temporary copy.
struct NodletInstance::DSPReset {
    bool fileMethod = false;
    bool wasPlaying = false;
    bool reloadFailed = false;
    std::string tempPath;
};

void NodletInstance::resetStaticDSP(int sampleRate, int blockSize, int fftSize, int fftOverlap,
                                    int fftHigherPrecision, bool stopAudio)
{
    Log::info("NodletInstance::resetStaticDSP() 0x%llx in", addressOf(this));
    DSPReset reset;
    reset.fileMethod = resetKeepsFile(stopAudio);
    reset.wasPlaying = stopForReset(stopAudio);
    if (reset.fileMethod)
        saveForReset(reset);
    if (!reset.fileMethod)
        tellModulesBeforeReset();
    std::unique_ptr<DSPInfo> old = installDSPInfo(sampleRate, blockSize, fftSize, fftOverlap, fftHigherPrecision);
    rebuildFFT();
    applyAudioSettings();
    bringModulesOver(reset);
    // The schedule and the walks name the settings they run under.
    publishSchedule();
    publishWalks();
    old.reset();
    if (reset.wasPlaying) {
        Log::info("reset DSP audio start");
        togglePlayback(true);
    }
    if (reset.fileMethod)
        dropResetFile(reset);
    Log::info("NodletInstance::resetStaticDSP() 0x%llx out", addressOf(this));
}

bool NodletInstance::resetKeepsFile(bool stopAudio)
{
    int32_t useOld = 0;
    readConfigIntValue("DSP.useOldResetDSP", useOld);
    if (useOld != 1)
        return false;
    Log::info("config set to use old reset DSP method");
    int32_t alwaysDeviceRate = 0;
    readConfigIntValue("DSP.alwaysUseDeviceSampleRate", alwaysDeviceRate);
    if (alwaysDeviceRate == 1) {
        Log::info("but set to always use device SR, so forcing it to new method");
        return false;
    }
    // A change that leaves processing alone is one a start makes (to the
    // rate of a device that has only one), under the device manager's lock
    // and with the modules started: a reload there would wait for that lock
    // to ask whether processing runs, and its modules would miss the start.
    if (!stopAudio) {
        Log::info("but made while processing starts, so forcing it to new method");
        return false;
    }
    return document_ != nullptr;
}

bool NodletInstance::stopForReset(bool stopAudio)
{
    if (!stopAudio || !isPlaying())
        return false;
    Log::info("reset DSP audio stop");
    togglePlayback(false);
    return true;
}

void NodletInstance::saveForReset(DSPReset& reset)
{
    const std::string tempDir = getNodletTempDir();
    if (tempDir.empty()) {
        // Without the private folder the file would land in a shared or
        // root folder: no file reset, the patch stays in memory.
        Log::error("resetStaticDSP, no private temporary folder, keeping the patch in memory");
        UserMessenger::message("The patch could not be saved for the DSP reset: the private temporary folder "
                               "could not be made. The patch was kept in memory instead.",
                               UserMessenger::Error);
        reset.fileMethod = false;
        return;
    }
    // A private file per change: another program (or a second change) can
    // neither read nor replace it.
    std::string pattern = tempDir + "/resetDSP-XXXXXX.nodlet";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (int fd = ::mkstemps(name.data(), 7); fd >= 0) {
        ::close(fd);
        reset.tempPath = name.data();
    }
    ScreenRect rect;
    bool haveRect = false;
    if (mainWindow_) {
        mainWindow_->getScreenRect(rect.x, rect.y, rect.width, rect.height);
        haveRect = true;
    }
    // The modified flag stays as it is: the reload is not a save.
    if (reset.tempPath.empty() || !document_->saveDocument(reset.tempPath, haveRect ? &rect : nullptr, false, false)) {
        Log::error("resetStaticDSP, could not save the patch for the reset, keeping it in memory");
        if (!reset.tempPath.empty())
            ::unlink(reset.tempPath.c_str());
        reset.tempPath.clear();
        reset.fileMethod = false;
    }
}

void NodletInstance::tellModulesBeforeReset()
{
    Log::info("preDSPInfoChanged in");
    std::vector<Nodlet*> members;
    collectRootMembers(members, true);
    for (Nodlet* member : members)
        member->preDSPInfoChanged();
    Log::info("preDSPInfoChanged out");
}

std::unique_ptr<DSPInfo> NodletInstance::installDSPInfo(int sampleRate, int blockSize, int fftSize, int fftOverlap,
                                                        int fftHigherPrecision)
{
    const DSPInfo& current = *dspInfo_;
    if (blockSize == 0)
        blockSize = int(current.bufferSize);
    if (fftSize == 0)
        fftSize = int(current.fftSize);
    if (fftOverlap == 0)
        fftOverlap = int(current.fftOverlap);
    if (fftHigherPrecision == -1)
        fftHigherPrecision = current.fftHigherPrecision;
    // The old record stays alive until every module holds the new one.
    std::unique_ptr<DSPInfo> old = std::move(dspInfo_);
    dspInfo_ = std::make_unique<DSPInfo>(sampleRate, blockSize, fftSize, fftOverlap, fftHigherPrecision, 0);
    dspInfo_->offline = isOffline() ? 1 : 0;
    return old;
}

void NodletInstance::rebuildFFT()
{
    clock_->removePostClockListener(fftSync_.get());
    fftSync_.reset();
    if (DeviceControl* devices = DeviceControl::installed())
        devices->resetProcessCount(this);
    fftSync_ = std::make_unique<FFTSync>(dspInfo_->fftSize, dspInfo_->fftOverlap, dspInfo_->bufferSize);
    // Hop listeners registered once (at initialisation) go on ticking at the
    // new hop rate.
    for (FFTSyncListener* listener : fftListeners_)
        fftSync_->addListener(listener);
    clock_->addPostClockListener(fftSync_.get());
    fft_ = std::make_unique<FFTReal>(dspInfo_->fftSize);
}

void NodletInstance::bringModulesOver(DSPReset& reset)
{
    if (!reset.fileMethod) {
        Log::info("resetDSPInfo in");
        if (GroupAccess* root = document_ ? document_->getRootGroup() : nullptr)
            root->resetGroupDSPInfo(dspInfo_.get());
    } else {
        std::string previousPath = document_->getPath();
        // The canvas lets go of the modules before they go, and shows the
        // group it showed again; the reload is no save, nor an open of a
        // patch without changes.
        Nodlet* shown = canvas_ ? canvas_->getShownGroup() : nullptr;
        const std::string shownUID = shown ? shown->getUID() : std::string();
        const int32_t modified = getModifiedFlag();
        if (canvas_)
            canvas_->showReloadedGroup(nullptr);
        const bool reopened = document_->openDocument(reset.tempPath, &previousPath);
        setModifiedFlag(modified);
        if (canvas_) {
            Nodlet* again = shownUID.empty() ? nullptr : findNodletByUID(shownUID);
            GroupAccess* root = document_->getRootGroup();
            canvas_->showReloadedGroup(again ? again : root ? root->asGroupNodlet() : nullptr);
        }
        if (!reopened) {
            reset.reloadFailed = true;
            Log::error("resetStaticDSP, on open:%s failure!", reset.tempPath.c_str());
            // Whatever patch the document still holds must not keep the
            // record about to be deleted.
            if (GroupAccess* root = document_->getRootGroup())
                root->resetGroupDSPInfo(dspInfo_.get());
        }
    }
    for (Nodlet* module : replaced_)
        if (module)
            module->resetDSPInfo(dspInfo_.get());
    if (!reset.fileMethod)
        Log::info("resetDSPInfo out");
}

void NodletInstance::dropResetFile(const DSPReset& reset)
{
    // A reload that failed keeps the copy: it may be the only one left.
    if (reset.reloadFailed)
        UserMessenger::message("The patch could not be reloaded with the new DSP settings. "
                               "A copy was kept in:\n" + reset.tempPath,
                               UserMessenger::Error);
    else
        ::unlink(reset.tempPath.c_str());
}

void NodletInstance::setOffline(bool offline)
{
    Log::info("NodletInstance::setOffline() 0x%llx %s", addressOf(this), offline ? "on" : "off");
    offline_.store(offline, std::memory_order_relaxed);
    if (dspInfo_)
        dspInfo_->offline = offline ? 1 : 0;
    std::vector<Nodlet*> members;
    collectRootMembers(members, true);
    for (Nodlet* member : members)
        member->offlineChanged();
}

} // namespace tarvik
