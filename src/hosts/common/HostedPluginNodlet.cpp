#include "hosts/common/HostedPluginNodlet.h"

#include "model/context/GUIContainer.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"

namespace tarvik {

thread_local const HostedPluginNodlet* HostedPluginNodlet::processingModule_ = nullptr;

HostedPluginNodlet::HostedPluginNodlet(const std::string& typeIdentifier, const std::string& name,
                                       std::string vendorName, std::string path, const char* problemPrefix)
    : vendor(std::move(vendorName)), bundlePath(std::move(path)), problems_(problemPrefix)
{
    typeId = typeIdentifier;
    instanceName = name;
    problems_.setName(name);
}

HostedPluginNodlet::~HostedPluginNodlet()
{
    problems_.flush();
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

Parameter* HostedPluginNodlet::addPluginParameter(int32_t id, const std::string& name, double value, bool hidden)
{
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

void HostedPluginNodlet::announcePluginChanges()
{
    mirror_.drainFromPlugin([this](int32_t id) {
        if (Parameter* p = getParameter(id)) {
            refreshWindow(id);
            fireParameterUpdate(p, false);
        }
    });
}

} // namespace tarvik
