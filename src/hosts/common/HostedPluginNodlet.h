#pragma once
#include "hosts/common/BlockGuard.h"
#include "hosts/common/LateParameters.h"
#include "hosts/common/PluginLimits.h"
#include "hosts/common/PluginParameterMirror.h"
#include "hosts/common/ProblemReporter.h"
#include "model/context/GuiIdleListener.h"
#include "model/context/NonGuiIdleListener.h"
#include "model/groups/PendingLinks.h"
#include "model/module/Nodlet.h"
#include "model/module/StandInModule.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace tarvik {

// The base of the plug-in host modules: the load sequence that init runs for
// every format, the plug-in's identity (vendor, bundle path), its problem
// reporter, the mirror of its parameters, the late parameters of the patch
// reader, the cables of pins the plug-in makes later, and the idle passes that write what processing left for the GUI
// thread. A format supplies the steps of the sequence as hooks and adds its
// own interface on top.
//
// Threads: as Nodlet; the idle passes on the GUI thread; isProcessingThread
// from any thread (it asks about the caller).
class HostedPluginNodlet : public Nodlet,
                           public LateParameters,
                           public GuiIdleListener,
                           public NonGuiIdleListener,
                           public StandInModule,
                           public PendingLinks {
public:
    // Plug-in parameters are mirrored as real module parameters in 0..1.
    static constexpr double kParameterStep = 0.01;
    static constexpr uint16_t kParameterDecimals = 3;

    HostedPluginNodlet(const std::string& typeIdentifier, const std::string& name, std::string vendor,
                       std::string bundlePath, const char* problemPrefix);
    ~HostedPluginNodlet() override;

    // The load sequence: the plug-in's file, its code through the format's
    // BundleCache, its entry under CallGuard, identity and window kind, rate
    // and block, buses, the mirror of its parameters, the patch's late
    // parameters, pins and what the module registers with its context. Each
    // step is a hook; one answering other than Next ends the sequence.
    bool init(NodletContext* context, DSPInfo* dsp) override;

    const std::string& getVendor() const { return vendor; }
    const std::string& getBundlePath() const { return bundlePath; }
    ProblemReporter& problems() { return problems_; }

    // True on the thread that runs this module's processing right now: a
    // plug-in calling back from inside its processing is on a real-time
    // thread and is answered without waiting.
    bool isProcessingThread() const { return processingModule_ == this; }

    void OnIdle(double elapsedMs) override;
    void onNonGuiIdle() override;

    // Names a plug-in host hides from the generic panel.
    static bool isHiddenParameterName(const std::string& name);

    // A plug-in id the module has no parameter for yet keeps the patch's
    // text until init knows whether the plug-in loads.
    bool setParameterValue(int id, const std::string& text) override;
    // The patch reader's saved items for parameters the plug-in makes in
    // init: kept for the load sequence's late-parameters step.
    void keepLateParameter(int32_t id, const char* attribute, const std::string& text) override
    {
        addSaved(id, attribute ? attribute : "", text);
    }
    // True when the plug-in did not load and the module holds what its
    // patch saved (properties and parameter texts), to write it back as it
    // was read.
    bool keepsSavedPatch() const { return keepsSavedPatch_; }
    // Its saved pins, window record and parameter attributes too.
    bool standsIn() const override { return keepsSavedPatch_; }
    // The one message naming every plug-in that did not load since the
    // last one was taken ("" when none); empties the list. GUI thread.
    static std::string takeAbsentPluginsText();
    static constexpr const char* kAbsentPlugins =
        "These plug-ins did not load; their modules keep what the patch saved:";
    // What the user is told when a plug-in's state could not be stored in
    // the patch (result: the StateBlock result's description).
    static std::string stateNotSavedText(const std::string& module, const char* result);

protected:
    // The name its messages start with: the module's name, else its
    // instance name (the plug-in's, until the module is named).
    std::string moduleName() const;
    // What a step of the load sequence leaves: the next step runs, or init
    // ends, loaded (true) or failed (false).
    enum class LoadStep { Next, Loaded, Failed };
    // What the plug-in is prepared for: the module's DSP settings, else
    // 44,100 Hz and 256 samples.
    struct LoadSettings {
        double sampleRate;
        uint32_t blockSize;
    };
    virtual LoadStep beginLoad() { return LoadStep::Next; }
    // A format whose plug-ins are found otherwise than by bundlePath says no.
    virtual bool needsPluginFile() const { return true; }
    // The file is not there and the module keeps no patch data for it: the
    // format tells the user. The module then has no pins and no window.
    virtual void tellPluginFileMissing() {}
    virtual LoadStep loadCode() = 0;
    // Runs under CallGuard; what it throws goes to instantiateThrew.
    virtual LoadStep instantiate() = 0;
    virtual LoadStep instantiateThrew(const char* what) = 0;
    // Identity and window kind.
    virtual LoadStep identify() { return LoadStep::Next; }
    virtual LoadStep prepare(const LoadSettings& settings)
    {
        (void)settings;
        return LoadStep::Next;
    }
    virtual LoadStep layoutBuses() { return LoadStep::Next; }
    virtual LoadStep mirrorParameters() { return LoadStep::Next; }
    // Whether the patch's late parameters are applied after the mirror, and
    // with their values.
    virtual bool lateParametersApply() const { return true; }
    virtual bool lateParameterValuesApply() const { return false; }
    virtual LoadStep buildPins() { return LoadStep::Next; }
    virtual LoadStep completeLoad() { return LoadStep::Next; }

    void keepSavedParameterText(int id, const std::string& text);
    static constexpr size_t kMaxSavedParameters = 65536;
    // At a failed init. With patch data (properties or parameter texts) the
    // module keeps it, the plug-in is listed for the one message that
    // postLoad gives, and the result is true; without, false (the format
    // tells the user itself).
    bool keepSavedPatch();
    // In a format's postLoad after the base's: true when the module keeps
    // its patch (the format then restores nothing and removes no property).
    bool postLoadKeepsPatch();
    // An error line and the message the user is shown for this module.
    void tellUserOfModule(const std::string& text);

    // Marks the calling thread as this module's processing thread.
    class ProcessingScope {
    public:
        explicit ProcessingScope(const HostedPluginNodlet* m) : previous_(processingModule_) { processingModule_ = m; }
        ~ProcessingScope() { processingModule_ = previous_; }
        ProcessingScope(const ProcessingScope&) = delete;
        ProcessingScope& operator=(const ProcessingScope&) = delete;

    private:
        const HostedPluginNodlet* previous_;
    };

    // Makes (unless the id exists) and adds the module parameter mirroring
    // plug-in parameter id: real, 0..1, slider, shown unless hidden.
    Parameter* addPluginParameter(int32_t id, const std::string& name, double value, bool hidden);
    // Announces on the GUI thread what processing queued in the mirror;
    // ownerTold: whether the module's owner is told of that id's change.
    void announcePluginChanges(bool (*ownerTold)(int32_t id) = nullptr);
    // One block's calls into the plug-in under the module's BlockGuard.
    // Processing thread.
    template <typename Block, typename Failed>
    bool runGuardedBlock(Block&& block, Failed&& failed) noexcept
    {
        return blockGuard_.run(*this, problems_, std::forward<Block>(block), std::forward<Failed>(failed));
    }
    PluginParameterMirror& mirror() { return mirror_; }
    // For a format that learns them only while it loads.
    void setIdentity(std::string vendorName, std::string path)
    {
        vendor = std::move(vendorName);
        bundlePath = std::move(path);
    }
    // The format's own idle work after the base's.
    virtual void pluginGuiIdle(double elapsedMs) { (void)elapsedMs; }
    virtual void pluginNonGuiIdle() {}

private:
    std::string vendor;
    std::string bundlePath;
    ProblemReporter problems_;
    PluginParameterMirror mirror_;
    BlockGuard blockGuard_;

    LoadStep checkPluginFile();
    LoadStep instantiateGuarded();
    LoadStep prepareForSettings();
    LoadStep applyLateStep();

    std::map<int, std::string> savedParameterTexts_;
    bool keepsSavedPatch_ = false;
    static thread_local const HostedPluginNodlet* processingModule_;
};

} // namespace tarvik
