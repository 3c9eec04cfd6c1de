/*
 * Watches one bin of the first spectral frame and hands its value from processing to the window
 * side. runBlock publishes a number when it changes and raises a flag; takeValue, used by takeName
 * and OnIdle, lowers the flag and fetches the number, so several changes between two fetches
 * arrive as the latest one. The extractor also receives each change at once through took, which
 * sets its parameter, and leaves refreshing and announcing to OnIdle.
 */
#include "modules/spectral/notes/SpectralBinMonitor.h"

#include "model/context/DSPInfo.h"
#include "model/parameters/Parameter.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tarvik {

SpectralBinMonitor::SpectralBinMonitor(const char* typeId, const char* name, SignalType spectral, bool terminal,
                                       bool withValueOutput)
    : ValueDisplay(terminal, false), spectral_(spectral), valueOutput_(withValueOutput && !terminal)
{
    declare(typeId, name).removeFlags(FlagModeAndFades);
    // The sample input is declared before the spectral one, and clockTick relies on that order
    // when it asks for connections(1).
    pins(SignalSample, 1, valueOutput_ ? 1 : 0);
    pins(spectral, 1, terminal ? 0 : 1);
    if (Parameter* mode = getParameter(ParamMode))
        mode->setVisible(false);
}

void SpectralBinMonitor::nameConnectors()
{
    DeclaredNodlet::nameConnectors();
    // With 1024 bins the label ends in "[0, 1023]"; without DSP settings it reads "[0, 0]".
    const uint32_t bins = getDSPInfo() ? dsp().fftBins : 0;
    inputPins()[BinNumber].name = "Bin Number  [0, " + std::to_string(bins > 0 ? bins - 1 : 0) + "]";
}

// With 1024 bins, 12.9 gives bin 12, 2000 gives 1023, and 1023.99999999 becomes 1024 as a float
// and is brought back to 1023. The range is tested before the cast because converting a number too
// large for int32_t is undefined.
int32_t SpectralBinMonitor::binFor(double number, uint32_t bins)
{
    if (bins == 0 || !(number >= 0.0))  // not a number, or below 0
        return 0;
    const int32_t last = static_cast<int32_t>(bins - 1);
    if (number >= static_cast<double>(bins))
        return last;
    // In range, the float conversion can still round up to `bins`.
    return std::min(static_cast<int32_t>(static_cast<float>(number)), last);
}

void SpectralBinMonitor::clockTick(uint64_t stamp, int preClock)
{
    (void)preClock;
    // The spectral input is the one that must have a cable.
    if (!isTerminal() || getProcessingMode() != ModeProcess || connections(1) <= 0)
        return;
    gatherInputs(stamp, true);
    runBlock();
}

void SpectralBinMonitor::runBlock()
{
    const uint32_t bins = dsp().fftBins;
    // Reads just the first sample of the bin number, so the choice of bin holds for the whole
    // block.
    binIndex_ = binFor(in(BinNumber)[0], bins);
    auto& ports = spectral_ == SignalFrequency ? frequencyPorts() : magnitudePorts();
    const auto& frames = ports.in(0);
    if (!isTerminal()) {
        auto& outFrames = ports.out(0);
        for (size_t i = 0; i < outFrames.size() && i < frames.size(); ++i)
            if (outFrames[i] && frames[i])
                std::copy(frames[i], frames[i] + bins, outFrames[i]);
    }
    if (!frames.empty() && frames[0] && bins > 0) {
        const double value = frames[0][binIndex_];
        // A NaN differs from every number, itself included, so without the first test it would
        // count as a change in each block. lastValue_ is kept through blocks without a frame, and
        // the value output goes on holding it.
        if (!std::isnan(value) && value != lastValue_) {
            lastValue_ = value;
            published_.store(value, std::memory_order_relaxed);
            // Raised after the number is stored, with release order, so a reader that sees the
            // flag in takeValue also sees that number or a newer one.
            pending_.store(true, std::memory_order_release);
            took(value);
        }
    }
    if (valueOutput_)
        std::fill_n(out(Value), blockSize(), static_cast<Sample>(lastValue_));
}

bool SpectralBinMonitor::takeValue(double& value)
{
    // The flag is lowered before the number is read: a change arriving in between raises it again
    // and is fetched next time instead of being lost.
    if (!pending_.exchange(false, std::memory_order_acquire))
        return false;
    value = published_.load(std::memory_order_relaxed);
    return true;
}

bool SpectralValueDisplay::takeName(std::string& name)
{
    double value = 0.0;
    if (!takeValue(value))
        return false;
    PDoubleToString(name, value, false);
    return true;
}

SpectralValueExtractor::SpectralValueExtractor(const char* typeId, const char* name, SignalType spectral,
                                               bool terminal, const char* parameterName)
    : SpectralBinMonitor(typeId, name, spectral, terminal, true)
{
    param(ValueParam, parameterName).range(0, 1).value(0).step(0.01).unit("").decimals(6)
        .curve(Parameter::CurveLinear).control(Control::Slider).visible(true).remote(true);
    valueParameter_ = getParameter(ValueParam);
}

void SpectralValueExtractor::took(double value)
{
    // A lock-free store of the number, outside the range as well.
    if (valueParameter_)
        valueParameter_->setValue(value);
}

void SpectralValueExtractor::OnIdle(double elapsedMs)
{
    (void)elapsedMs;
    double value = 0.0;
    // The number itself is not needed, as took has already set the parameter; the call tells
    // whether anything changed and lowers the flag.
    if (!takeValue(value) || !valueParameter_)
        return;
    refreshWindow(ValueParam);
    fireParameterUpdate(valueParameter_, false);
}

} // namespace tarvik
