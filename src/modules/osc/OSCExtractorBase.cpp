/*
 * Messages for one OSC address become records in a ring, which the processing thread turns into
 * outputs. A changed address parameter queues a command, and setAddress then moves the server
 * registration and the address that oscMessage compares with. oscMessage fills a scratch record
 * through the subclass's readRecord and pushes it. process later pops records, either into held
 * sample values with a trigger or into discrete events. The lock covers the address and the
 * conversion settings, while the ring and an atomic flag are the only links to processing.
 */
#include "modules/osc/OSCExtractorBase.h"

#include "model/parameters/Parameter.h"
#include "osc/server/OSCServer.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"

#include <algorithm>

namespace tarvik {

namespace {

// The trigger name comes last, so the trigger's output index equals the number of values. Both
// process forms rely on that.
std::vector<std::string> extractorOutputNames(uint32_t values)
{
    std::vector<std::string> names;
    for (uint32_t k = 1; k <= values; ++k)
        names.push_back("Parameter " + std::to_string(k));
    names.emplace_back("Trigger on message received");
    return names;
}

} // namespace

// n_ is declared before the queue and the vectors, so it is already clamped when they are sized
// from it. With maxSize 32, n = 0 gives 1 and n = 200 gives 32.
OSCExtractorBase::OSCExtractorBase(uint32_t n, int32_t discrete, uint32_t maxSize)
#ifdef NODLET_DISCRETE
    : n_(discrete ? kDiscreteValues : std::clamp<uint32_t>(n, 1, maxSize)), discrete_(discrete != 0),
#else
    : n_(std::clamp<uint32_t>(n, 1, maxSize)), discrete_(false),
#endif
      queue_(kQueueCapacity, n_), scratch_(n_, 0.0), held_(n_, Sample(0))
{
    (void)discrete;
#ifdef NODLET_DISCRETE
    if (discrete_)
        pins(SignalDiscrete, {}, extractorOutputNames(kDiscreteValues));
    else
#endif
        pins(SignalSample, {}, extractorOutputNames(n_));
    // The registration takes the server's lock: always on the GUI thread.
    textParam(Address, "OSC Address").visible(true).remote(true).property("useLargeTextBox400", "1")
        .onChange([this] { queueCommand(kSetAddressCommand, ""); });
    // The discrete form has no such parameter, which is why processSamples tests discrete_ before
    // reading it.
    if (!discrete_)
        boolParam(ForceDistinct, "Force distinct triggers");
}

OSCExtractorBase::~OSCExtractorBase()
{
    // After a subclass has already called this, the stored address is empty and no second removal
    // is made.
    stopListening();
}

void OSCExtractorBase::stopListening()
{
    // Unregisters before taking lock_, because the server's lock has to come before "OSCE", never
    // after it.
    if (!storedAddress_.empty())
        if (OSCServer* server = OSCServer::existing())
            server->removeMethodAtPath(storedAddress_, this);
    storedAddress_.clear();
    MutexLocker hold(lock_);
    fullAddress_.clear();
}

void OSCExtractorBase::initialize()
{
    // Only raises a flag: held_ belongs to the processing thread, which zeroes it at its next
    // sample block.
    clearHeld_.store(true, std::memory_order_release);
}

bool OSCExtractorBase::executeCommand(const std::string& command, const std::string& argument)
{
    return moduleCommand(command, argument, kSetAddressCommand, [this] { setAddress(); });
}

void OSCExtractorBase::setAddress()
{
    const Parameter* p = getParameter(Address);
    const std::string next = p ? p->getStringValue() : std::string();
    OSCServer* server = OSCServer::existing();
    // The old path goes first, so the module is not left registered at two addresses.
    if (!storedAddress_.empty() && storedAddress_ != next && server)
        server->removeMethodAtPath(storedAddress_, this);
    // An empty text or a lone "/" means not listening.
    if (next.empty() || next == "/") {
        storedAddress_.clear();
        MutexLocker hold(lock_);
        fullAddress_.clear();
        return;
    }
    if (next == storedAddress_)
        return;
    clearHeld_.store(true, std::memory_order_release);
    // Stored without its leading slash for the server and kept with it for comparison: "/synth/a"
    // is stored as "synth/a" and matched as "/synth/a".
    storedAddress_ = next.front() == '/' ? next.substr(1) : next;
    {
        MutexLocker hold(lock_);
        fullAddress_ = "/" + storedAddress_;
    }
    // Called after the block above has released lock_, since registering takes the server's lock.
    // Holding both in this order could deadlock with the receive thread.
    if (server)
        server->addMethodAtPath(storedAddress_, this);
}

void OSCExtractorBase::registerOSCAddress()
{
    if (!storedAddress_.empty())
        if (OSCServer* server = OSCServer::existing())
            server->addMethodAtPath(storedAddress_, this);
}

std::string OSCExtractorBase::listeningAddress()
{
    MutexLocker hold(lock_);
    return fullAddress_;
}

void OSCExtractorBase::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.emplace_back(kAddressMethod);
}

bool OSCExtractorBase::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method != kAddressMethod)
        return false;
    help = "Set the OSC address for receiving messages:\n[string]";
    return true;
}

void OSCExtractorBase::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    // Logging waits until lock_ is released, so parameter changes are not held up by it.
    bool logDrop = false;
    {
        MutexLocker hold(lock_);
        if (!fullAddress_.empty() && address == fullAddress_) {
            // The scratch record is reused, so values of the previous message would otherwise show
            // through where this one has fewer arguments.
            std::fill(scratch_.begin(), scratch_.end(), 0.0);
            int32_t count = 0;
            readRecord(args, scratch_.data(), count);
            const bool kept = queue_.push(scratch_.data(), count);
            // Only the first failed push of a run logs. Later failures are just counted, until a
            // push succeeds and clears dropping_.
            logDrop = !kept && !dropping_;
            dropping_ = !kept;
            if (!logDrop)
                return;
        }
    }
    if (logDrop) {
        Log::error("OSC Extractor %s: more than %zu messages waiting at %s, dropping the newest (%llu so far)",
                   uidRef().c_str(), kQueueCapacity, address.c_str(),
                   static_cast<unsigned long long>(queue_.dropped()));
        return;
    }
    if (oscMethodOf(address) == kAddressMethod) {
        if (args.empty() || args[0].type != OSCArgument::String)
            return;
        // Goes through the parameter rather than calling setAddress, so the change handler queues
        // the registration for the GUI thread.
        if (Parameter* p = getParameter(Address)) {
            setParameterString(p, args[0].stringValue);
            fireParameterUpdate(p, true);
        }
        return;
    }
    DeclaredNodlet::oscMessage(address, args);
}

void OSCExtractorBase::process()
{
#ifdef NODLET_DISCRETE
    if (discrete_) {
        processDiscrete();
        return;
    }
#endif
    processSamples();
}

// Fills the half-open range from..to of each value output with the held values. An empty range
// writes nothing.
void OSCExtractorBase::writeHeld(uint32_t from, uint32_t to)
{
    if (from >= to)
        return;
    for (uint32_t j = 0; j < n_; ++j) {
        Sample* o = out(static_cast<int>(j));
        std::fill(o + from, o + to, held_[j]);
    }
}

// One message per sample at most; with force distinct a sample without a
// trigger follows every trigger, also across the end of the block.
void OSCExtractorBase::processSamples()
{
    const uint32_t b = blockSize();
    if (clearHeld_.exchange(false, std::memory_order_acq_rel))
        std::fill(held_.begin(), held_.end(), Sample(0));
    const bool distinct = !discrete_ && param(ForceDistinct).flag();
    // A gap left over from the last block no longer applies once the option is off.
    if (!distinct)
        gapPending_ = false;
    Sample* trigger = out(static_cast<int>(n_));
    std::fill(trigger, trigger + b, Sample(0));
    uint32_t from = 0;
    for (uint32_t s = 0; s < b; ++s) {
        // With two records waiting and distinct triggers on, the triggers fall on samples 0 and 2.
        // With the option off they fall on 0 and 1. A trigger on the last sample leaves the gap
        // for sample 0 of the next block.
        if (gapPending_) {
            gapPending_ = false;
            continue;
        }
        int32_t count = 0;
        const double* record = queue_.front(count);
        if (!record)
            break;
        // Writes the old values up to this sample before held_ is overwritten. The record is
        // popped only after it has been copied.
        writeHeld(from, s);
        for (uint32_t j = 0; j < n_; ++j)
            held_[j] = static_cast<Sample>(record[j]);
        queue_.pop();
        trigger[s] = Sample(1);
        from = s;
        gapPending_ = distinct;
    }
    writeHeld(from, b);
}

#ifdef NODLET_DISCRETE
void OSCExtractorBase::processDiscrete()
{
    const uint32_t b = blockSize();
    for (uint32_t i = 0; i < kDiscreteRecordsPerBlock; ++i) {
        int32_t count = 0;
        const double* record = queue_.front(count);
        if (!record)
            break;
        // Record i lands on sample i, held to the last sample of a short block: with 16 samples,
        // records 15 to 31 share offset 15.
        const uint32_t offset = b == 0 ? 0 : std::min(i, b - 1);
        const int32_t values = std::clamp<int32_t>(count, 0, static_cast<int32_t>(kDiscreteValues));
        for (int32_t j = 0; j < values; ++j) {
            DiscreteEvent e;
            e.offset = offset;
            e.value = record[j];
            discreteOutput(j).push_back(e);
        }
        // A record without values raises no trigger but is still popped below, or it would block
        // the ring.
        if (values > 0) {
            DiscreteEvent t;
            t.offset = offset;
            t.value = 1.0;
            discreteOutput(static_cast<int>(kDiscreteValues)).push_back(t);
        }
        queue_.pop();
    }
}
#endif

} // namespace tarvik
