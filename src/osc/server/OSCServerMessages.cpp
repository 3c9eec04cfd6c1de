/*
 * Applies incoming OSC messages to parameters and module callbacks and copies each one to the
 * monitor when that is enabled. A parameter message is reduced to its first argument, and the
 * argument's type, the parameter's curve and the server's normalize setting choose how the value
 * is written. The writing helpers go through the parameter's owner and then call
 * fireParameterUpdateNoEcho, in that order. They return early when the new value equals the
 * current one, so a repeated message normally causes no update.
 */
#include "osc/server/OSCServer.h"

#include "model/module/osc/OSCCallback.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterSource.h"
#include "osc/OSCMonitor.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

constexpr double kSameValue = 0.00001;
constexpr double kSilentLevelDb = -9999.0;

double clampToUserRange(const Parameter* p, double v)
{
    // The user range may be given backwards, and std::clamp is undefined when low exceeds high.
    // With a minimum of 10 and a maximum of 0, an incoming 12 becomes 10.
    const double low = std::min(p->getUserMin(), p->getUserMax());
    const double high = std::max(p->getUserMin(), p->getUserMax());
    return std::clamp(v, low, high);
}

bool isDecibelCurve(int curve)
{
    return curve == Parameter::CurveAmplitudeCube || curve == Parameter::CurveDecibel;
}

double currentValue(const Parameter* p)
{
    double value = 0.0;
    p->getValue(value);
    return value;
}

// A level in decibels for curves 4 and 5: the ceiling is 10 dB (curve 4) or
// 100 dB (curve 5), anything at or below -9999 dB is silence.
void setDecibels(ParameterSource* owner, Parameter* p, double level)
{
    const double current = currentValue(p);
    // The logarithm exists only for positive amplitudes, so zero and below count as the silent
    // level. An amplitude of 1.0 reads as 0 dB.
    const double currentLevel = current > 0.0 ? 20.0 * std::log10(current) : kSilentLevelDb;
    if (std::fabs(currentLevel - level) <= kSameValue)
        return;
    double amplitude = 0.0;
    if (level >= kSilentLevelDb) {
        const double ceiling = p->getCurve() == Parameter::CurveAmplitudeCube ? 10.0 : 100.0;
        // On CurveAmplitudeCube a level of 20 is cut to 10 dB, giving an amplitude of about 3.162,
        // which the user range may then reduce further.
        amplitude = std::pow(10.0, std::min(level, ceiling) / 20.0);
    }
    owner->setParameterDouble(p, clampToUserRange(p, amplitude));
    owner->fireParameterUpdateNoEcho(p);
}

void setNumber(ParameterSource* owner, Parameter* p, double v, bool asInt)
{
    v = clampToUserRange(p, v);
    // The comparison uses the clamped value: with a range of 0 to 10 and a current value of 10, an
    // incoming 12 changes nothing. Triggers are exempt because the same value sent twice must fire
    // twice.
    if (!p->isTrigger() && std::fabs(v - currentValue(p)) <= kSameValue)
        return;
    // An int sent to a real parameter names the real value: setting it as an
    // int would cut the clamped value to a whole number.
    if (p->getType() == Parameter::RealType)
        owner->setParameterDouble(p, v);
    else if (asInt)
        owner->setParameterInt(p, static_cast<int>(v));
    else
        owner->setParameterFloat(p, static_cast<float>(v));
    owner->fireParameterUpdateNoEcho(p);
}

// For a choice parameter the text must equal one of the choices exactly. Unknown text is ignored,
// and among equal choices the first index wins.
void setText(ParameterSource* owner, Parameter* p, const std::string& text)
{
    if (p->isChoice()) {
        const std::vector<std::string> choices = p->getChoices();
        const auto found = std::find(choices.begin(), choices.end(), text);
        if (found == choices.end())
            return;
        const int index = static_cast<int>(found - choices.begin());
        int current = -1;
        p->getValue(current);
        if (index == current)
            return;
        owner->setParameterInt(p, index);
    } else {
        std::string current;
        p->getValueText(current);
        if (current == text)
            return;
        owner->setParameterString(p, text);
    }
    owner->fireParameterUpdateNoEcho(p);
}

} // namespace

void OSCServer::logMessage(const char* address, const sockaddr_in* sender, const OSCArgument* argument, bool noArgs,
                           bool typeError)
{
    OSCMonitor* monitor = OSCMonitor::existing();
    if (!monitor || !monitor->isEnabled())
        return;
    std::string line = OSCMonitor::senderPrefix(sender) + (address ? address : "");
    if (argument)
        argumentToText(line, *argument);
    // Having no arguments takes precedence, so a line never carries both remarks.
    if (noArgs)
        line += " no args?!";
    else if (typeError)
        line += " argument type error!";
    monitor->addIncomingLine(line);
}

void OSCServer::onModuleMethod(const char* address, void* userData, size_t argumentLength, const uint8_t* arguments,
                               OSCTimeTag, const sockaddr_in* sender)
{
    // The cast is unchecked, so this handler must be registered with an OSCCallback pointer as its
    // user data.
    auto* callback = static_cast<OSCCallback*>(userData);
    if (!callback)
        return;
    std::vector<OSCArgument> args;
    readArguments(argumentLength, arguments, args);
    OSCMonitor* monitor = OSCMonitor::existing();
    if (monitor && monitor->isEnabled()) {
        std::string line = OSCMonitor::senderPrefix(sender) + address;
        for (const OSCArgument& a : args)
            argumentToText(line, a);
        monitor->addIncomingLine(line);
    }
    // The callback runs whether or not the monitor is on, and also when the argument list is
    // empty.
    callback->oscMessage(address, args);
}

void OSCServer::onParameterMessage(const char* address, void* userData, size_t argumentLength,
                                   const uint8_t* arguments, OSCTimeTag, const sockaddr_in* sender)
{
    auto* p = static_cast<Parameter*>(userData);
    ParameterSource* owner = p ? p->getOwner() : nullptr;
    OSCArgument argument;
    if (!readFirstArgument(argumentLength, arguments, argument)) {
        logMessage(address, sender, nullptr, true, false);
        return;
    }
    // Logging comes before the owner check, so a message to a parameter without an owner still
    // shows in the monitor.
    logMessage(address, sender, &argument, false, false);
    if (!owner)
        return;
    const bool decibels = isDecibelCurve(p->getCurve());
    switch (argument.type) {
    case OSCArgument::Int:
        // Integers are never normalized, even when the server setting is on: an integer 1 means 1
        // dB on a decibel curve and plain 1 elsewhere.
        if (decibels)
            setDecibels(owner, p, argument.intValue);
        else
            setNumber(owner, p, argument.intValue, true);
        break;
    case OSCArgument::Float: {
        const double f = argument.floatValue;
        // NaN fails every comparison, so it would pass through both the clamping and the unchanged
        // test and reach the parameter.
        if (std::isnan(f))
            return;
        const OSCServer* server = OSCServer::existing();
        // Normalizing takes precedence over the decibel curves. This path does not compare with
        // the current value, so a repeated message sets and announces it again.
        if (server && server->getNormalizeParameterValues()) {
            double value = 0.0;
            if (!p->denormalize(value, std::clamp(f, 0.0, 1.0)))
                return;
            owner->setParameterDouble(p, value);
            owner->fireParameterUpdateNoEcho(p);
        } else if (decibels) {
            setDecibels(owner, p, f);
        } else {
            setNumber(owner, p, f, false);
        }
        break;
    }
    case OSCArgument::String:
        setText(owner, p, argument.stringValue);
        break;
    default:
        break;
    }
}

} // namespace tarvik
