#include "modules/audio/filters/FIR.h"

#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/AudioModuleText.h"
#include "modules/audio/common/ModuleMath.h"
#include "modules/audio/common/ProcessTryLock.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarvik {

namespace {
const char* const kSetZeroes = "FIR_setZeroes";
} // namespace

FIR::FIR()
{
    typeId = "com.tarvik.FIR";
    displayName = "FIR";
    setChannels(SignalSample, 1, 2);
    auto* rate = new Parameter(this, 0, "Intented SR", 0.0, 0.0, 16.0, 1.0, toGUIKind(Control::Choice), true, "", 0,
                               Parameter::CurveLinear);
    rate->addChoices({"Any", "8000", "9600", "11025", "12000", "16000", "19200", "22050", "24000", "32000", "38400",
                      "44100", "48000", "64000", "88200", "96000", "192000"});
    addParameter(rate);
    addParameter(new Parameter(this, 1, "Zeroes", "", toGUIKind(Control::TextArea), false));
    auto* gain = new Parameter(this, 2, "Gain", 1.0, static_cast<double>(0.1f), 500000.0, 0.01,
                               toGUIKind(Control::Slider), true, "", 5, Parameter::CurveLinear);
    gain->setUserMax(100.0);
    addParameter(gain);
    capabilityFlags &= ~FlagRandomize;
    capabilityFlags |= FlagStepByStep;
}

void FIR::nameConnectors()
{
    outputPins[0].name = "Filtered output";
    outputPins[1].name = "Latency (samples)";
}

void FIR::parameterChanged(int id, Parameter* p)
{
    Nodlet::parameterChanged(id, p);
    if (id == 1 || id == AllParameters) {
        InstanceEvent event(InstanceEvent::ModuleCommand, uidRef());
        event.setText(kSetZeroes);
        postEvent(InstanceEvent::ModuleCommand, &event);
    }
    if (id == 2 || id == AllParameters) {
        double gain = 1.0;
        getParameter(2)->getValue(gain);
        inverseGain_.store(gain != 0.0 ? 1.0 / gain : 1.0, std::memory_order_relaxed);
    }
}

bool FIR::executeCommand(const std::string& name, const std::string& argument)
{
    const bool handled = Nodlet::executeCommand(name, argument);
    if (name == kSetZeroes)
        installZeroes();
    return handled;
}

bool FIR::installZeroes()
{
    std::string text;
    trim(getParameter(1)->getStringValue(), text);
    std::vector<std::string> items;
    PSimpleStringTokenizer(text, ",", items);
    Log::info("%s num tokens:%zu", getName().c_str(), items.size());

    std::vector<Sample> taps;
    taps.reserve(std::min(items.size(), kMaxTaps + 1));
    for (const std::string& item : items) {
        double value = 0.0;
        if (!PStrtod(item, value))
            continue;
        if (taps.size() == kMaxTaps) {
            Log::error("%s: a list of more than %zu zeroes is refused", getName().c_str(), kMaxTaps);
            return false;
        }
        taps.push_back(static_cast<Sample>(value));
    }
    const size_t count = taps.size();
    const uint32_t capacity = static_cast<uint32_t>(std::max<size_t>(count, 1));
    auto coefficients = std::make_unique<Sample[]>(capacity);
    auto history = std::make_unique<Sample[]>(2 * static_cast<size_t>(capacity));
    std::copy(taps.begin(), taps.end(), coefficients.get());
    const uint16_t order = static_cast<uint16_t>(count > 0 ? count - 1 : 0);
    bool even = true;
    for (uint32_t k = 2; k <= order; k += 2)
        if (coefficients[k] != Sample(0)) {
            even = false;
            break;
        }

    if (!ProcessTryLock::acquirePolitely(mutex_))
        return false;
    coefficients_ = std::move(coefficients);
    history_ = std::move(history);
    capacity_ = capacity;
    writePos_ = 0;
    order_ = order;
    evenZeros_ = even;
    installed_ = true;
    latency_.store(order * 0.5, std::memory_order_relaxed);
    mutex_.unlock();
    Log::info("%s, new table of %zu zeroes. EvenZeros opt:%d", getName().c_str(), count, even ? 1 : 0);
    return true;
}

double FIR::tick(Sample x)
{
    const uint32_t cap = capacity_;
    writePos_ = writePos_ == 0 ? cap - 1 : writePos_ - 1;
    const Sample h0 = static_cast<Sample>(inverseGain_.load(std::memory_order_relaxed) * x);
    history_[writePos_] = h0;
    history_[writePos_ + cap] = h0;
    // h[k] is the input k samples old.
    const Sample* h = history_.get() + writePos_;
    const Sample* c = coefficients_.get();
    const uint32_t order = order_;
    double y = 0.0;
    if (evenZeros_) {
        y = static_cast<double>(c[0]) * h[0];
        for (uint32_t k = 1; k <= order; k += 2)
            y += static_cast<double>(c[k]) * h[k];
    } else {
        for (uint32_t k = 0; k <= order; ++k)
            y += static_cast<double>(c[k]) * h[k];
    }
    return y;
}

void FIR::process()
{
    const uint32_t n = dspInfo->bufferSize;
    const double latency = latency_.load(std::memory_order_relaxed);
    Sample* y = sampleOut[0];
    if (!mutex_.tryLock()) {
        std::fill(y, y + n, Sample(0));
        ModuleMath::writeLatency(sampleOut[1], n, latency);
        return;
    }
    if (!installed_) {
        std::fill(y, y + n, Sample(0));
        ModuleMath::writeLatency(sampleOut[1], n, 0.0);
    } else {
        const Sample* x = sampleInPtr[0];
        for (uint32_t i = 0; i < n; ++i)
            y[i] = static_cast<Sample>(tick(x[i]));
        ModuleMath::writeLatency(sampleOut[1], n, latency);
    }
    mutex_.unlock();
}

void FIR::beginSampleRun()
{
    runLocked_ = mutex_.tryLock();
}

void FIR::processSample()
{
    sampleOutStep[0] = runLocked_ && installed_ ? static_cast<Sample>(tick(sampleInStep[0])) : Sample(0);
    sampleOutStep[1] = static_cast<Sample>(latency_.load(std::memory_order_relaxed));
}

void FIR::endSampleRun()
{
    if (runLocked_)
        mutex_.unlock();
    runLocked_ = false;
}

void FIR::clearHistory()
{
    if (history_)
        std::memset(history_.get(), 0, sizeof(Sample) * 2 * capacity_);
}

void FIR::stop()
{
    Nodlet::stop();
    if (ProcessTryLock::acquirePolitely(mutex_)) {
        clearHistory();
        mutex_.unlock();
    }
}

void FIR::getOSCMethods(std::vector<std::string>& methods)
{
    Nodlet::getOSCMethods(methods);
    methods.push_back("zeroes_set");
}

bool FIR::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (Nodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == "zeroes_set") {
        help = "Set the list of zeroes:\n[string]";
        return true;
    }
    return false;
}

void FIR::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    std::vector<std::string> parts;
    PSimpleStringTokenizer(address, "/", parts);
    if (parts.empty() || parts.back() != "zeroes_set") {
        Nodlet::oscMessage(address, args);
        return;
    }
    const std::string text = !args.empty() && args[0].type == OSCArgument::String ? args[0].stringValue : "";
    Parameter* zeroes = getParameter(1);
    setParameterString(zeroes, text);
    fireParameterUpdate(zeroes, true);
}

} // namespace tarvik
