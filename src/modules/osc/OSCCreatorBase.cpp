/*
 * Sends one OSC message per trigger when a block of the module's clock ends. clockTick drives the
 * whole path: it gathers the inputs, then sendSamples or sendDiscrete fills arguments_ through the
 * subclass's makeArgument, between beginSend and endSend. arguments_ is refilled for every
 * message, while current_ carries discrete values from block to block. Cable and address changes
 * reach the tick through an atomic flag and a snapshot.
 */
#include "modules/osc/OSCCreatorBase.h"

#include "engine/NodletRunState.h"
#include "model/parameters/Parameter.h"
#include "osc/client/OSCClient.h"
#include "util/ConvertClamped.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace tarvik {

namespace {

std::vector<std::string> creatorInputNames(uint32_t values)
{
    std::vector<std::string> names;
    for (uint32_t k = 1; k <= values; ++k)
        names.push_back("Parameter " + std::to_string(k));
    names.emplace_back("Trigger to send message");
    return names;
}

#ifdef NODLET_DISCRETE
// A discrete trigger: its value truncates to 1.
bool isCreatorTrigger(double v)
{
    // 1.0 and 1.7 fire; 0.99, 2.0 and NaN do not.
    return v >= 1.0 && v < 2.0;
}
#endif

} // namespace

OSCCreatorBase::OSCCreatorBase(uint32_t n, int32_t discrete, uint32_t maxSize)
#ifdef NODLET_DISCRETE
    : n_(discrete ? kDiscreteValues : std::clamp<uint32_t>(n, 1, maxSize)), discrete_(discrete != 0),
#else
    : n_(std::clamp<uint32_t>(n, 1, maxSize)), discrete_(false),
#endif
      clock_(*this, *this, ClockAttachment::Side::Post), current_(n_)
{
    (void)discrete;
#ifdef NODLET_DISCRETE
    // The trigger is the last input in both forms, at index n_. Without NODLET_DISCRETE the else
    // is gone too, and the sample pins are declared unconditionally.
    if (discrete_)
        pins(SignalDiscrete, creatorInputNames(kDiscreteValues), {});
    else
#endif
        pins(SignalSample, creatorInputNames(n_), {});
    textParam(Address, "OSC Address").visible(true).remote(true).property("useLargeTextBox400", "1")
        .onChange([this] {
            const Parameter* a = getParameter(Address);
            const std::string text = a ? a->getStringValue() : std::string();
            auto address = std::make_shared<std::string>();
            // "synth/freq" is stored as "/synth/freq". An empty text stays empty instead of
            // becoming "/", because sendMessage takes an empty address to mean that nothing is
            // sent.
            if (!text.empty())
                *address = text.front() == '/' ? text : "/" + text;
            address_.store(std::move(address));
        });
    // Room for the largest message, so that push_back on the clock thread does not allocate.
    arguments_.reserve(n_);
    // The send steps dereference the loaded snapshot, so one must exist before an address is ever
    // set.
    address_.store(std::make_shared<const std::string>());
}

OSCCreatorBase::~OSCCreatorBase()
{
    clock_.detach();
}

void OSCCreatorBase::initialize()
{
    clock_.attach();
}

void OSCCreatorBase::preDSPInfoChanged()
{
    clock_.beforeSettingsChange();
}

void OSCCreatorBase::dspInfoChanged()
{
    clock_.afterSettingsChange();
}

float OSCCreatorBase::toFloat(double x)
{
    // Infinities must leave before the clamp, which would turn them into FLT_MAX. A finite 1e300
    // does need it, as converting a double beyond float's range is undefined.
    if (!std::isfinite(x))
        return static_cast<float>(x);
    return static_cast<float>(std::clamp(x, -double(FLT_MAX), double(FLT_MAX)));
}

int32_t OSCCreatorBase::toInt(double x)
{
    return saturated<int32_t>(x);
}

void OSCCreatorBase::connectionStateChanged(int32_t direction, int32_t channel, bool disconnected)
{
    (void)channel;
    (void)disconnected;
    if (direction != Inputs)
        return;
    // All inputs are looked at afresh, since losing one cable says nothing about the others. A
    // cable into the trigger counts as well.
    bool any = false;
    for (const PinInfo& pin : inputPins())
        any = any || pin.connections > 0;
    anyConnected_.store(any, std::memory_order_release);
}

std::string OSCCreatorBase::sendAddress() const
{
    const AtomicSnapshot<std::string>::Ptr address = address_.load();
    return address ? *address : std::string();
}

void OSCCreatorBase::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.emplace_back(kAddressMethod);
}

bool OSCCreatorBase::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method != kAddressMethod)
        return false;
    help = "Set the address to send OSC messages to:\n[string]";
    return true;
}

void OSCCreatorBase::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    if (method == kAddressMethod) {
        if (args.empty() || args[0].type != OSCArgument::String)
            return;
        if (Parameter* p = getParameter(Address)) {
            setParameterString(p, args[0].stringValue);
            fireParameterUpdate(p, true);
        }
        return;
    }
    if (subclassMethod(method, args))
        return;
    DeclaredNodlet::oscMessage(address, args);
}

void OSCCreatorBase::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    if (getProcessingMode() != ModeProcess || !anyConnected_.load(std::memory_order_acquire) ||
        NodletRunState::tickLeft(*this, stamp))
        return;
    gatherInputs(stamp, true);
    beginSend();
#ifdef NODLET_DISCRETE
    if (discrete_)
        sendDiscrete();
    else
#endif
        sendSamples();
    endSend();
}

void OSCCreatorBase::sendMessage(const std::string& address)
{
    if (address.empty())
        return;
    if (OSCClient* client = OSCClient::existing())
        client->sendCreatorMessage(uidRef(), address.c_str(), arguments_.data(), arguments_.size());
}

void OSCCreatorBase::sendSamples()
{
    // Loaded once, so all messages of the block share one address even if it changes meanwhile.
    const AtomicSnapshot<std::string>::Ptr address = address_.load();
    const uint32_t b = blockSize();
    const Sample* trigger = in(static_cast<int>(n_));
    for (uint32_t s = 0; s < b; ++s) {
        // Each sample at 1.0 sends, without edge detection: 1.0 at samples 10 and 11 gives two
        // messages, the second with the values of sample 11.
        if (trigger[s] != Sample(1))
            continue;
        arguments_.clear();
        for (uint32_t k = 0; k < n_; ++k) {
            const int pin = static_cast<int>(k);
            OSCSendArgument argument;
            // A declined argument leaves no gap: if only the second of three inputs is declined,
            // the third input's value becomes the second argument.
            if (makeArgument(k, in(pin)[s], connections(pin) > 0, argument) && arguments_.size() < n_)
                arguments_.push_back(argument);
        }
        sendMessage(*address);
    }
}

#ifdef NODLET_DISCRETE
void OSCCreatorBase::sendDiscrete()
{
    const AtomicSnapshot<std::string>::Ptr address = address_.load();
    collectDiscreteInputs();
    const int triggerPin = static_cast<int>(kDiscreteValues);
    const bool anyKind = takesAnyEventKind();
    for (const DiscreteEventGroup& g : getDiscreteEventGroups()) {
        // New values are stored before the trigger is tested, so a value in the trigger's own
        // group goes out with it. A negative slot leaves the earlier value in place, even one from
        // a previous block.
        for (uint32_t k = 0; k < kDiscreteValues; ++k)
            if (g.slots[k] >= 0) {
                const DiscreteEvent& e = discreteInput(static_cast<int>(k))[static_cast<size_t>(g.slots[k])];
                current_[k].kind = e.kind;
                current_[k].value = e.value;
            }
        if (g.slots[triggerPin] < 0
            || !isCreatorTrigger(discreteInput(triggerPin)[static_cast<size_t>(g.slots[triggerPin])].value))
            continue;
        arguments_.clear();
        for (uint32_t k = 0; k < kDiscreteValues; ++k) {
            const Current& c = current_[k];
            // The cable is checked because current_ keeps its value after a disconnection. The
            // kind is that of the last event: where only kind 0 counts, an event of another kind
            // hides the earlier value until kind 0 comes again.
            const bool hasValue = connections(static_cast<int>(k)) > 0 && c.kind != DiscreteEvent::kNoEvent
                                  && (c.kind == 0 || anyKind);
            OSCSendArgument argument;
            if (makeArgument(k, c.value, hasValue, argument) && arguments_.size() < n_)
                arguments_.push_back(argument);
        }
        sendMessage(*address);
    }
}
#endif

} // namespace tarvik
