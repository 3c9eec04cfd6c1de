/*
 * Turns a typed list of numbers into a tap set and convolves the input with it. A changed text
 * posts a command, the command parses the list and publishes a complete new set, and the
 * processing picks that set up at the start of a block or step run. Gain travels separately as an
 * inverse factor, so changing it does not rebuild the taps. Remote messages write the text
 * parameter and so take the same route as typing.
 */
#include "modules/audio/filters/FIR.h"

#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "modules/audio/common/ModuleMath.h"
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
    declare(kTypeId, "FIR").removeFlags(FlagRandomize).addFlags(FlagStepByStep);
    pins(SignalSample, {""}, {"Filtered output", "Latency (samples)"});
    param(IntendedRate, "Intented SR")
        .choices({"Any", "8000", "9600", "11025", "12000", "16000", "19200", "22050", "24000", "32000", "38400",
                  "44100", "48000", "64000", "88200", "96000", "192000"});
    textParam(Zeroes, "Zeroes").control(Control::TextArea).visible(false)
        .onChange([this] {
            InstanceEvent event(InstanceEvent::ModuleCommand, uidRef());
            event.setText(kSetZeroes);
            postEvent(InstanceEvent::ModuleCommand, &event);
        });
    param(Gain, "Gain")
        .range(static_cast<double>(0.1f), 500000.0)
        .value(1)
        .decimals(5)
        .userRange(static_cast<double>(0.1f), 100.0)
        .onChange([this] {
            const double gain = param(Gain).value();
            // The reciprocal is taken here once, so the per-sample work is a multiplication; a
            // gain of 0 counts as 1 to avoid a division by zero.
            inverseGain_.store(gain != 0.0 ? 1.0 / gain : 1.0, std::memory_order_relaxed);
        });
}

bool FIR::executeCommand(const std::string& name, const std::string& argument)
{
    const bool handled = DeclaredNodlet::executeCommand(name, argument);
    if (name == kSetZeroes)
        installZeroes();
    return handled;
}

bool FIR::installZeroes()
{
    std::string text;
    trim(getParameter(Zeroes)->getStringValue(), text);
    std::vector<std::string> items;
    PSimpleStringTokenizer(text, ",", items);
    Log::info("%s num tokens:%zu", getName().c_str(), items.size());

    std::vector<Sample> values;
    values.reserve(std::min(items.size(), kMaxTaps + 1));
    for (const std::string& item : items) {
        double value = 0.0;
        // Items that do not parse as numbers are dropped and close the gap: "1, x, 2" gives two
        // taps, 1 and 2.
        if (!PStrtod(item, value))
            continue;
        // Only parsed numbers count towards the limit. Returning here, before anything is stored
        // or published, is what keeps the installed list in place.
        if (values.size() == kMaxTaps) {
            Log::error("%s: a list of more than %zu zeroes is refused", getName().c_str(), kMaxTaps);
            return false;
        }
        values.push_back(static_cast<Sample>(value));
    }
    const size_t count = values.size();
    auto taps = std::make_unique<Taps>();
    // A list without numbers still gets one slot. make_unique zeroes the arrays, so that single
    // tap is 0, the output is silent and tick needs no special case.
    taps->capacity = static_cast<uint32_t>(std::max<size_t>(count, 1));
    taps->coefficients = std::make_unique<Sample[]>(taps->capacity);
    taps->history = std::make_unique<Sample[]>(2 * static_cast<size_t>(taps->capacity));
    std::copy(values.begin(), values.end(), taps->coefficients.get());
    // The order is one less than the number of taps, so the largest list, 65536 taps, gives 65535
    // and just fits 16 bits.
    taps->order = static_cast<uint16_t>(count > 0 ? count - 1 : 0);
    taps->evenZeros = true;
    // Index 0 is left out of the test because tick adds that tap on both paths. The list 0.5, 1,
    // 0, 1 passes; 0.5, 1, 0.2, 1 stops at index 2.
    for (uint32_t k = 2; k <= taps->order; k += 2)
        if (taps->coefficients[k] != Sample(0)) {
            taps->evenZeros = false;
            break;
        }
    // Copied out because taps is moved away by publish and must not be read for the log line after
    // it.
    const bool even = taps->evenZeros;
    order_.store(taps->order, std::memory_order_relaxed);
    evenZeros_.store(even, std::memory_order_relaxed);
    installed_.store(true);
    taps_.publish(std::move(taps));
    Log::info("%s, new table of %zu zeroes. EvenZeros opt:%d", getName().c_str(), count, even ? 1 : 0);
    return true;
}

double FIR::Taps::tick(Sample x, double inverseGain)
{
    const uint32_t cap = capacity;
    // The position moves backwards, so older samples lie at higher indices. With a capacity of 3,
    // position 0 goes to 2, the sample lands at 2 and 5, and the window reads 2, 3, 4 without
    // wrapping.
    writePos = writePos == 0 ? cap - 1 : writePos - 1;
    const Sample h0 = static_cast<Sample>(inverseGain * x);
    // The gain is applied as the sample enters, so samples already in the history keep the gain
    // they came in with.
    history[writePos] = h0;
    history[writePos + cap] = h0;
    // h[k] is the input k samples old.
    const Sample* h = history.get() + writePos;
    const Sample* c = coefficients.get();
    double y = 0.0;
    if (evenZeros) {
        y = static_cast<double>(c[0]) * h[0];
        for (uint32_t k = 1; k <= order; k += 2)
            y += static_cast<double>(c[k]) * h[k];
    } else {
        for (uint32_t k = 0; k <= order; ++k)
            y += static_cast<double>(c[k]) * h[k];
    }
    return y;
}

void FIR::Taps::clearHistory()
{
    std::memset(history.get(), 0, sizeof(Sample) * 2 * capacity);
}

void FIR::process()
{
    const uint32_t n = blockSize();
    Sample* y = out(Filtered);
    Taps* taps = taps_.acquire();
    if (!taps) {
        // Until a first list is published there are no taps, and both outputs are written as
        // zeros.
        std::fill(y, y + n, Sample(0));
        ModuleMath::writeLatency(out(Latency), n, 0.0);
        return;
    }
    const double inverseGain = inverseGain_.load(std::memory_order_relaxed);
    const Sample* x = in(Signal);
    for (uint32_t i = 0; i < n; ++i)
        y[i] = static_cast<Sample>(taps->tick(x[i], inverseGain));
    // Five taps make order 4 and a delay of 2 samples; four taps make 1.5.
    ModuleMath::writeLatency(out(Latency), n, taps->order * 0.5);
}

void FIR::beginSampleRun()
{
    // The newest set is taken once for the whole run; processSample then reads only the current
    // one, so the taps cannot change between its steps.
    taps_.acquire();
}

void FIR::processSample()
{
    Taps* taps = taps_.current();
    const double inverseGain = inverseGain_.load(std::memory_order_relaxed);
    stepOut(Filtered) = taps ? static_cast<Sample>(taps->tick(stepIn(Signal), inverseGain)) : Sample(0);
    stepOut(Latency) = static_cast<Sample>(taps ? taps->order * 0.5 : 0.0);
}

void FIR::stop()
{
    DeclaredNodlet::stop();
    // No block runs: the newest list becomes current and starts empty.
    taps_.settle();
    if (Taps* taps = taps_.current())
        taps->clearHistory();
}

void FIR::getOSCMethods(std::vector<std::string>& methods)
{
    Nodlet::getOSCMethods(methods);
    methods.push_back("zeroes_set");
}

bool FIR::getOSCMethodHelp(const std::string& method, std::string& help)
{
    // The base class answers first; only a method it does not know is compared with the name added
    // above.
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
    // Only the last part of the address decides, so any prefix before zeroes_set is accepted.
    if (parts.empty() || parts.back() != "zeroes_set") {
        Nodlet::oscMessage(address, args);
        return;
    }
    // A missing argument or one that is not a string counts as an empty text rather than being
    // ignored.
    const std::string text = !args.empty() && args[0].type == OSCArgument::String ? args[0].stringValue : "";
    Parameter* zeroes = getParameter(Zeroes);
    setParameterString(zeroes, text);
    fireParameterUpdate(zeroes, true);
}

} // namespace tarvik
