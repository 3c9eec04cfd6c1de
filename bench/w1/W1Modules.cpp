#include "W1Modules.h"

#include "W1Arithmetic.h"
#include "model/context/DSPInfo.h"
#include "model/dsp/WideLoops.h"

#include <algorithm>

namespace tarvik::w1 {

SineVoice::SineVoice(double frequency) : frequency_(frequency)
{
    typeId = "com.tarvik.bench.W1Sine";
    displayName = "W1 Sine";
    setChannels(SignalSample, 0, 1);
    writesWholeBlocks = true;
}

void SineVoice::initialize()
{
    increment_ = phaseIncrement(frequency_, dspInfo->sampleRate);
    cosineTable();
}

void SineVoice::process()
{
    sineBlock(phase_, increment_, sampleOut[0], dspInfo->bufferSize);
}

OnePole::OnePole(double corner) : corner_(corner)
{
    typeId = "com.tarvik.bench.W1OnePole";
    displayName = "W1 One-Pole";
    setChannels(SignalSample, 1, 1);
    writesWholeBlocks = true;
}

void OnePole::initialize()
{
    c_ = onePoleCoefficient(corner_, dspInfo->sampleRate);
}

void OnePole::process()
{
    onePoleBlock(c_, state_, sampleInPtr[0], sampleOut[0], dspInfo->bufferSize);
}

ConstantSource::ConstantSource(Sample value) : value_(value)
{
    typeId = "com.tarvik.bench.W1Constant";
    displayName = "W1 Constant";
    setChannels(SignalSample, 0, 1);
    writesWholeBlocks = true;
}

namespace {
NODLET_WIDE_LOOP void fillBlock(Sample* out, Sample value, uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        out[k] = value;
}
} // namespace

void ConstantSource::process()
{
    fillBlock(sampleOut[0], value_, dspInfo->bufferSize);
}

Capture::Capture()
{
    typeId = "com.tarvik.bench.W1Capture";
    displayName = "W1 Capture";
    setChannels(SignalSample, 1, 0);
}

void Capture::process()
{
    const Sample* in = sampleInPtr[0];
    const size_t n = std::min<size_t>(dspInfo->bufferSize, kept_.capacity() - kept_.size());
    kept_.insert(kept_.end(), in, in + n);
}

} // namespace tarvik::w1
