/*
 * Plays a module's host for tests: each run reads the inputs at position_, hands them to the
 * module with the events that fall due, processes under an AllocationGuard, appends the results to
 * the captures and moves position_ and stamp_ on. Block and step runs share these two counters and
 * the input signals, so they may be mixed on one bench. A module must be loaded first, because
 * adopt sizes the signals and captures from its pins and the other calls use module_ unchecked.
 * The context collects what the module posts until runModuleCommands handles it.
 */
#include "support/ModuleBench.h"

#include "model/parameters/Parameter.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvik::test {

// Ignores null but not duplicates: a listener added twice is called twice per pass and needs two
// removals.
void BenchContext::addNonGuiIdleListener(NonGuiIdleListener* l)
{
    if (l)
        nonGuiIdleListeners.push_back(l);
}

bool BenchContext::removeNonGuiIdleListener(NonGuiIdleListener* l)
{
    auto it = std::find(nonGuiIdleListeners.begin(), nonGuiIdleListeners.end(), l);
    if (!l || it == nonGuiIdleListeners.end())
        return false;
    nonGuiIdleListeners.erase(it);
    return true;
}

void BenchContext::runNonGuiIdle()
{
    // Walks a copy, so a listener may add or remove listeners during the pass. One added now waits
    // for the next pass; one removed now is still called if its turn has not come, so it must
    // outlive the pass.
    for (NonGuiIdleListener* l : std::vector<NonGuiIdleListener*>(nonGuiIdleListeners))
        l->onNonGuiIdle();
}

ModuleBench::ModuleBench(int32_t sampleRate, int32_t bufferSize)
    : dsp_(std::make_shared<DSPInfo>(sampleRate, bufferSize, 512, 2, 0, 0))
{
    context_.setDSPInfo(dsp_.get());
    // Room for 1024 events keeps this vector from growing while the module posts during
    // processing, which would count as the module's allocation.
    context_.events.reserve(1024);
}

ModuleBench::~ModuleBench()
{
    if (module_)
        module_->stop();
    // Members are destroyed in reverse order, so inputBlocks_ would go before module_. Resetting
    // here ends the module while the buffers it points into still exist.
    module_.reset();
}

// Takes ownership of module, which must not be null, and stops and destroys the one before.
// position_, stamp_ and the timed events carry over, so a second module goes on from the current
// position.
void ModuleBench::adopt(Nodlet* module)
{
    if (module_)
        module_->stop();
    module_.reset(module);
    module_->setContext(&context_);
    module_->init(&context_, dsp_.get());
    module_->start();
    // Pins are counted only after init and start. Every input begins as an empty signal, which
    // reads as zeros.
    signals_.assign(module_->getNumInputs(SignalSample), Signal{});
    attachInputs();
    outputs_.assign(module_->getNumOutputs(SignalSample), {});
    midiOutputs_.assign(module_->getNumOutputs(SignalMIDI), {});
#ifdef NODLET_DISCRETE
    discreteOutputs_.assign(module_->getNumOutputs(SignalDiscrete), {});
#endif
}

// Must run again whenever the block size changes: assign replaces the buffers, so the module's old
// pointers would dangle. Between calls the blocks are only written in place, which keeps the
// pointers valid.
void ModuleBench::attachInputs()
{
    const size_t n = module_->getNumInputs(SignalSample);
    inputBlocks_.assign(n, std::vector<Sample>(dsp_->bufferSize, Sample(0)));
    for (size_t i = 0; i < n; ++i)
        module_->setSampleInputPointer(i, inputBlocks_[i].data());
}

void ModuleBench::setInput(size_t pin, std::vector<Sample> signal)
{
    // A failed ASSERT returns from this function only; the calling test carries on with the signal
    // unchanged.
    ASSERT_LT(pin, signals_.size()) << "no sample input " << pin;
    signals_[pin] = Signal{std::move(signal), false, 0};
}

void ModuleBench::setInputConstant(size_t pin, Sample value)
{
    ASSERT_LT(pin, signals_.size()) << "no sample input " << pin;
    signals_[pin] = Signal{{}, true, value};
}

void ModuleBench::addMIDI(size_t port, uint64_t position, uint8_t status, uint8_t data1, uint8_t data2)
{
    MIDIEvent e;
    e.status = status;
    e.data1 = data1;
    e.data2 = data2;
    addMIDI(port, position, e);
}

// Events may be added in any order and stay in the list after delivery. One placed before the
// current position is not delivered, since runs only move forward.
void ModuleBench::addMIDI(size_t port, uint64_t position, const MIDIEvent& event)
{
    ASSERT_LT(port, module_->getNumInputs(SignalMIDI)) << "no MIDI input " << port;
    midiEvents_.push_back({port, position, event});
}

Sample ModuleBench::inputAt(size_t pin, uint64_t pos) const
{
    const Signal& s = signals_[pin];
    if (s.constant)
        return s.value;
    return pos < s.samples.size() ? s.samples[pos] : Sample(0);
}

// The range is half open, so an event on a block border is delivered once. With blocks of 64,
// position 64 comes at offset 0 of the second block and position 100 at offset 36.
void ModuleBench::deliverMIDI(uint64_t from, uint64_t to, bool stepRun)
{
    for (size_t port = 0; port < module_->getNumInputs(SignalMIDI); ++port)
        module_->getMIDIInputEvents(port).clear();
    for (const TimedEvent& t : midiEvents_) {
        if (t.position < from || t.position >= to)
            continue;
        MIDIEvent e = t.event;
        e.offset = stepRun ? 0 : static_cast<int32_t>(t.position - from);
        module_->getMIDIInputEvents(t.port).push_back(e);
    }
    // Sorts by time within the block; the stable sort keeps events at the same offset in the order
    // they were added.
    for (size_t port = 0; port < module_->getNumInputs(SignalMIDI); ++port)
        std::stable_sort(module_->getMIDIInputEvents(port).begin(), module_->getMIDIInputEvents(port).end(),
                         [](const MIDIEvent& a, const MIDIEvent& b) { return a.offset < b.offset; });
}

#ifdef NODLET_DISCRETE
void ModuleBench::addDiscrete(size_t port, uint64_t position, double value, int32_t kind)
{
    ASSERT_LT(port, module_->getNumInputs(SignalDiscrete)) << "no discrete input " << port;
    DiscreteEvent e;
    e.kind = kind;
    e.value = value;
    discreteEvents_.push_back({port, position, e});
}

void ModuleBench::deliverDiscrete(uint64_t from, uint64_t to, bool stepRun)
{
    for (size_t port = 0; port < module_->getNumInputs(SignalDiscrete); ++port)
        module_->getDiscreteInputEvents(port).clear();
    for (const TimedDiscrete& t : discreteEvents_) {
        if (t.position < from || t.position >= to)
            continue;
        DiscreteEvent e = t.event;
        e.offset = stepRun ? 0 : static_cast<uint32_t>(t.position - from);
        module_->getDiscreteInputEvents(t.port).push_back(e);
    }
    for (size_t port = 0; port < module_->getNumInputs(SignalDiscrete); ++port)
        std::stable_sort(module_->getDiscreteInputEvents(port).begin(), module_->getDiscreteInputEvents(port).end(),
                         [](const DiscreteEvent& a, const DiscreteEvent& b) { return a.offset < b.offset; });
    // Empties the outputs too, so that captureDiscrete finds just what the coming run produces.
    for (size_t port = 0; port < discreteOutputs_.size(); ++port)
        module_->getDiscreteOutputEvents(port).clear();
}

// Must run before position_ advances, as it needs the start of the block: offset 5 in the block at
// 128 is stored as 133. For a step the position alone is stored.
void ModuleBench::captureDiscrete(bool stepRun)
{
    for (size_t port = 0; port < discreteOutputs_.size(); ++port) {
        for (DiscreteEvent e : module_->getDiscreteOutputEvents(port)) {
            e.offset = stepRun ? static_cast<uint32_t>(position_) : e.offset + static_cast<uint32_t>(position_);
            discreteOutputs_[port].push_back(e);
        }
    }
}
#endif

void ModuleBench::runBlocks(size_t count)
{
    const uint32_t n = dsp_->bufferSize;
    for (size_t b = 0; b < count; ++b) {
        for (size_t pin = 0; pin < inputBlocks_.size(); ++pin)
            for (uint32_t t = 0; t < n; ++t)
                inputBlocks_[pin][t] = inputAt(pin, position_ + t);
        deliverMIDI(position_, position_ + n, false);
#ifdef NODLET_DISCRETE
        deliverDiscrete(position_, position_ + n, false);
#endif
        for (size_t port = 0; port < midiOutputs_.size(); ++port)
            module_->getMIDIOutputEvents(port).clear();
        module_->setCurrentStamp(stamp_);

        {
            // The guard's counts are running totals, so the share of this call is the difference
            // between after and before.
            const uint64_t a = AllocationGuard::allocations(), f = AllocationGuard::frees();
            const uint64_t w = AllocationGuard::waits(), o = AllocationGuard::fileOpens();
            {
                // The inner scope ends the guard right after process, leaving the bench's own
                // growing captures out of the counts.
                AllocationGuard guard;
                module_->process();
            }
            allocations_ += AllocationGuard::allocations() - a;
            frees_ += AllocationGuard::frees() - f;
            waits_ += AllocationGuard::waits() - w;
            fileOpens_ += AllocationGuard::fileOpens() - o;
        }

        for (size_t pin = 0; pin < outputs_.size(); ++pin) {
            const Sample* y = module_->getSampleOutputBuffer(pin);
            outputs_[pin].insert(outputs_[pin].end(), y, y + n);
        }
        for (size_t port = 0; port < midiOutputs_.size(); ++port) {
            for (MIDIEvent e : module_->getMIDIOutputEvents(port)) {
                // e is a copy, so the module's own event keeps its block offset.
                e.offset += static_cast<int32_t>(position_);
                midiOutputs_[port].push_back(e);
            }
        }
#ifdef NODLET_DISCRETE
        captureDiscrete(false);
#endif
        // Advances last, because the captures above need the position where the block began.
        position_ += n;
        stamp_ += n;
    }
}

void ModuleBench::runSamples(size_t count)
{
    // These references are taken once and used for every step, so the module must keep the same
    // two vectors throughout the run.
    std::vector<Sample>& in = module_->getStepInputs();
    std::vector<Sample>& out = module_->getStepOutputs();
    module_->beginSampleRun();
    for (size_t k = 0; k < count; ++k) {
        for (size_t pin = 0; pin < in.size(); ++pin)
            in[pin] = inputAt(pin, position_);
        deliverMIDI(position_, position_ + 1, true);
#ifdef NODLET_DISCRETE
        deliverDiscrete(position_, position_ + 1, true);
#endif
        for (size_t port = 0; port < midiOutputs_.size(); ++port)
            module_->getMIDIOutputEvents(port).clear();
        module_->setCurrentStamp(stamp_);

        {
            const uint64_t a = AllocationGuard::allocations(), f = AllocationGuard::frees();
            const uint64_t w = AllocationGuard::waits(), o = AllocationGuard::fileOpens();
            {
                AllocationGuard guard;
                module_->processSample();
            }
            allocations_ += AllocationGuard::allocations() - a;
            frees_ += AllocationGuard::frees() - f;
            waits_ += AllocationGuard::waits() - w;
            fileOpens_ += AllocationGuard::fileOpens() - o;
        }

        // Stops at the shorter of the two lists, so neither is read or written past its end.
        for (size_t pin = 0; pin < out.size() && pin < outputs_.size(); ++pin)
            outputs_[pin].push_back(out[pin]);
        for (size_t port = 0; port < midiOutputs_.size(); ++port) {
            for (MIDIEvent e : module_->getMIDIOutputEvents(port)) {
                e.offset = static_cast<int32_t>(position_);
                midiOutputs_[port].push_back(e);
            }
        }
#ifdef NODLET_DISCRETE
        captureDiscrete(true);
#endif
        ++position_;
        ++stamp_;
    }
    module_->endSampleRun();
}

void ModuleBench::runBoth(ModuleBench& blocks, ModuleBench& steps, size_t count)
{
    blocks.runBlocks(count);
    // Steps cover the samples of the other bench's blocks: 4 blocks of 64 make 256 steps, whatever
    // block size the stepping bench has.
    steps.runSamples(count * blocks.blockSize());
}

// Compares sample outputs only, not events. Lengths must match too, so both benches need the same
// number of samples since load or clearOutputs. The first mismatch ends the comparison, and a NaN
// on either side fails.
void ModuleBench::expectSameOutputs(const ModuleBench& a, const ModuleBench& b, double tolerance)
{
    ASSERT_EQ(a.outputs_.size(), b.outputs_.size());
    for (size_t pin = 0; pin < a.outputs_.size(); ++pin) {
        const auto& x = a.outputs_[pin];
        const auto& y = b.outputs_[pin];
        ASSERT_EQ(x.size(), y.size()) << "output " << pin;
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_NEAR(x[i], y[i], tolerance) << "output " << pin << " sample " << i;
    }
}

void ModuleBench::runModuleCommands()
{
    // Works on a copy because a command may post new events; those stay in the context for the
    // next call.
    const std::vector<InstanceEvent> events = context_.events;
    context_.events.clear();  // keeps its room: posting from process must not allocate here
    for (const InstanceEvent& e : events)
        if (e.kind == InstanceEvent::ModuleCommand && module_->uidRef() == e.uid)
            module_->executeCommand(e.text, e.text2);
}

// Input signals move on as well, and events inside the gap are lost: skipping 2 blocks of 64 from
// position 0 drops a MIDI event at 70.
void ModuleBench::skipBlocks(size_t count)
{
    position_ += count * dsp_->bufferSize;
    stamp_ += count * dsp_->bufferSize;
}

// Empties each capture but keeps one per pin, so output(pin) stays valid. position_ is not reset,
// so offsets of later events still count from the first sample run.
void ModuleBench::clearOutputs()
{
    for (auto& o : outputs_)
        o.clear();
    for (auto& o : midiOutputs_)
        o.clear();
#ifdef NODLET_DISCRETE
    for (auto& o : discreteOutputs_)
        o.clear();
#endif
}

void ModuleBench::setParameter(int id, double value)
{
    Parameter* p = module_->getParameter(id);
    ASSERT_NE(p, nullptr) << "no parameter " << id;
    // A bool parameter turns on only above 0.5, so exactly 0.5 gives false.
    if (p->getType() == Parameter::BoolType)
        module_->setParameterBool(p, value > 0.5);
    else
        module_->setParameterDouble(p, value);
    module_->fireParameterUpdate(p, true);
}

double ModuleBench::parameter(int id) const
{
    double v = 0.0;
    Parameter* p = module_->getParameter(id);
    // ASSERT needs a void function, so an unknown id is reported with EXPECT and the result is 0.
    EXPECT_NE(p, nullptr) << "no parameter " << id;
    if (p)
        p->getValue(v);
    return v;
}

int ModuleBench::parameterInt(int id) const
{
    int v = 0;
    Parameter* p = module_->getParameter(id);
    EXPECT_NE(p, nullptr) << "no parameter " << id;
    if (p)
        p->getValue(v);
    return v;
}

void ModuleBench::changeSettings(int32_t sampleRate, int32_t bufferSize, int32_t fftSize, int32_t fftOverlap)
{
    changeSettings(std::make_shared<DSPInfo>(sampleRate, bufferSize, fftSize, fftOverlap, 0, 0));
}

void ModuleBench::changeSettings(std::shared_ptr<DSPInfo> next)
{
    // The module hears of the change while the old settings are still in place. dsp_ is replaced
    // only after resetDSPInfo, since that may free the old settings, and attachInputs comes last
    // because it takes the new block size from dsp_.
    module_->preDSPInfoChanged();
    context_.setDSPInfo(next.get());
    module_->resetDSPInfo(next.get());
    dsp_ = std::move(next);
    attachInputs();
}

} // namespace tarvik::test
