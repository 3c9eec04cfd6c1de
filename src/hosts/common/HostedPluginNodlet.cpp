#include "hosts/common/HostedPluginNodlet.h"

#include "document/xml/XMLSerializer.h"
#include "hosts/common/CallGuard.h"
#include "hosts/common/PluginLimits.h"
#include "model/context/DSPInfo.h"
#include "platform/folders/Folders.h"

#include "model/context/GUIContainer.h"
#include "model/context/InstanceEvent.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "util/Log.h"

#include <algorithm>
#include <vector>

namespace tarvik {

// A patch keeps the pins of a plug-in that did not load: its widest side and
// the latency pin after its outputs.
static_assert(XMLSerializer::kMaxPinsPerType >= kMaxPluginChannels + 1);

namespace {

// The plug-ins that did not load since the user was last told: one line each.
std::vector<std::string>& absentPlugins()
{
    // One list for the whole program, built at first use, so that modules failing separately end
    // up in the same message.
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

thread_local const HostedPluginNodlet* HostedPluginNodlet::processingModule_ = nullptr;

HostedPluginNodlet::HostedPluginNodlet(const std::string& typeIdentifier, const std::string& name,
                                       std::string vendorName, std::string path, const char* problemPrefix)
    : vendor(std::move(vendorName)), bundlePath(std::move(path)), problems_(problemPrefix)
{
    declare(typeIdentifier, name);
    problems_.setName(name);
}

HostedPluginNodlet::~HostedPluginNodlet()
{
    // No idle pass follows for this module, so what the reporter still holds is flushed here.
    problems_.flush();
}

bool HostedPluginNodlet::init(NodletContext* context, DSPInfo* dsp)
{
    setContext(context);
    setDSPInfo(dsp);
    using Step = LoadStep (HostedPluginNodlet::*)();
    // The order matters: each step builds on what earlier ones left. applyLateStep, for one, must
    // follow mirrorParameters, because late entries whose parameter does not exist are skipped and
    // then discarded.
    static constexpr Step kSequence[] = {
        &HostedPluginNodlet::beginLoad,        &HostedPluginNodlet::checkPluginFile,
        &HostedPluginNodlet::loadCode,         &HostedPluginNodlet::instantiateGuarded,
        &HostedPluginNodlet::identify,         &HostedPluginNodlet::prepareForSettings,
        &HostedPluginNodlet::layoutBuses,      &HostedPluginNodlet::mirrorParameters,
        &HostedPluginNodlet::applyLateStep,    &HostedPluginNodlet::buildPins,
        &HostedPluginNodlet::completeLoad,
    };
    // The first answer other than Next ends the load: Loaded makes init return true, Failed false.
    // Running through all steps also counts as loaded.
    for (Step step : kSequence)
        if (const LoadStep result = (this->*step)(); result != LoadStep::Next)
            return result == LoadStep::Loaded;
    return true;
}

HostedPluginNodlet::LoadStep HostedPluginNodlet::checkPluginFile()
{
    if (!needsPluginFile() || wrap_FileExists(bundlePath))
        return LoadStep::Next;
    // When patch data is kept, the user is told later through postLoadKeepsPatch, so the format's
    // own message is given only when there was nothing to keep.
    if (!keepSavedPatch())
        tellPluginFileMissing();
    setChannels(SignalMagnitude, 0, 0);
    setChannels(SignalFrequency, 0, 0);
    changeCapabilities().window(GUINone);
    allocateConnectors();
    return LoadStep::Failed;
}

HostedPluginNodlet::LoadStep HostedPluginNodlet::instantiateGuarded()
{
    // The step's answer leaves the guarded call through this variable. If the call does not
    // complete, it is ignored and instantiateThrew decides how the load goes on.
    LoadStep result = LoadStep::Failed;
    char what[200] = {};
    if (!CallGuard::run([&] { result = instantiate(); }, what, sizeof what))
        return instantiateThrew(what);
    return result;
}

HostedPluginNodlet::LoadStep HostedPluginNodlet::prepareForSettings()
{
    const DSPInfo* dsp = getDSPInfo();
    return prepare(LoadSettings{dsp ? dsp->sampleRate : 44100.0, dsp ? dsp->bufferSize : 256u});
}

HostedPluginNodlet::LoadStep HostedPluginNodlet::applyLateStep()
{
    if (lateParametersApply())
        applyLateParameters(*this, lateParameterValuesApply());
    return LoadStep::Next;
}

void HostedPluginNodlet::OnIdle(double elapsedMs)
{
    problems_.flush();
    announcePluginChanges();
    pluginGuiIdle(elapsedMs);
}

void HostedPluginNodlet::onNonGuiIdle()
{
    problems_.flush();
    pluginNonGuiIdle();
}

bool HostedPluginNodlet::isHiddenParameterName(const std::string& name)
{
    return name.empty() || name == "reserved" || name == "hidden" || name == "n/a" || name == "unused" ||
           name == "unnamed" || name == "invalid index";
}

bool HostedPluginNodlet::setParameterValue(int id, const std::string& text)
{
    // The text is kept in addition to the normal call below, not instead of it. A later text for
    // the same id replaces the earlier one.
    if (id >= 0 && !getParameter(id))
        keepSavedParameterText(id, text);
    return Nodlet::setParameterValue(id, text);
}

void HostedPluginNodlet::keepSavedParameterText(int id, const std::string& text)
{
    // Ids come from files and peers: the record stays bounded.
    if (savedParameterTexts_.size() < kMaxSavedParameters || savedParameterTexts_.count(id))
        savedParameterTexts_[id] = text;
}

bool HostedPluginNodlet::keepSavedPatch()
{
    if (ownPropertyMap().empty() && savedParameterTexts_.empty())
        return false;
    keepsSavedPatch_ = true;
    for (const auto& [id, text] : savedParameterTexts_) {
        if (getParameter(id))
            continue;
        auto* p = new Parameter(this, id, "Parameter " + std::to_string(id), text, 0, true);
        // A refused parameter has no owner, so it is deleted here; an accepted one belongs to the
        // module.
        if (!addParameter(p))
            delete p;
    }
    std::vector<std::string>& lines = absentPlugins();
    const std::string line = getInstanceName() + " (" + bundlePath + ")";
    // Modules with the same instance name and path share one line.
    if (std::find(lines.begin(), lines.end(), line) == lines.end())
        lines.push_back(line);
    return true;
}

bool HostedPluginNodlet::postLoadKeepsPatch()
{
    // The texts have served their purpose once loading is over, whether the plug-in loaded or not,
    // so they are dropped before the early return.
    savedParameterTexts_.clear();
    if (!keepsSavedPatch_)
        return false;
    // The first module to get here takes the lines of all modules listed so far. Those after it
    // find the list empty and stay silent, yet still return true.
    const std::string text = takeAbsentPluginsText();
    if (!text.empty())
        tellUserOfModule(text);
    return true;
}

void HostedPluginNodlet::tellUserOfModule(const std::string& text)
{
    Log::error("%s", text.c_str());
    InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
    event.setLongText(text);
    postEvent(event.kind, &event);
}

std::string HostedPluginNodlet::moduleName() const
{
    const std::string& name = getName();
    return name.empty() ? getInstanceName() : name;
}

std::string HostedPluginNodlet::stateNotSavedText(const std::string& module, const char* result)
{
    return module + ": the plug-in's state was not saved in the patch (" + result +
           "); the patch keeps what an earlier save stored, if anything";
}

std::string HostedPluginNodlet::takeAbsentPluginsText()
{
    // The reference is to the shared list itself, so clearing it below keeps a line from being
    // reported twice.
    std::vector<std::string>& lines = absentPlugins();
    if (lines.empty())
        return {};
    std::string text = kAbsentPlugins;
    for (const std::string& line : lines)
        text += "\n" + line;
    lines.clear();
    return text;
}

Parameter* HostedPluginNodlet::addPluginParameter(int32_t id, const std::string& name, double value, bool hidden)
{
    // An existing parameter is returned untouched: the name, value and hidden flag passed in are
    // not applied to it. Callers must also expect null, when the module refuses a new one.
    if (Parameter* existing = getParameter(id))
        return existing;
    auto* p = new Parameter(this, id, name, value, 0.0, 1.0, kParameterStep, static_cast<int>(Control::Slider),
                            true, "", kParameterDecimals, Parameter::CurveLinear);
    if (!addParameter(p)) {
        delete p;
        return nullptr;
    }
    if (hidden)
        p->setVisible(false);
    return p;
}

void HostedPluginNodlet::announcePluginChanges(bool (*ownerTold)(int32_t id))
{
    // Ids are looked up only now, so a queued change whose parameter does not exist is dropped.
    // Without an ownerTold function the flag passed on is false.
    mirror_.drainFromPlugin([this, ownerTold](int32_t id) {
        if (Parameter* p = getParameter(id)) {
            refreshWindow(id);
            fireParameterUpdate(p, ownerTold && ownerTold(id));
        }
    });
}

} // namespace tarvik
