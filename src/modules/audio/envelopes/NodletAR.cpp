#include "modules/audio/envelopes/NodletAR.h"

#include "model/context/DSPInfo.h"

namespace tarvik {

NodletAR::NodletAR()
{
    // Every step writes all four outputs and reads none back.
    declare(kTypeId, "Attack Release").addFlags(FlagStepByStep).writesWholeBlocks();
    pins(SignalSample, {"Attack time in samples", "Release time in samples", "Gate", "Trigger Input"},
         {"Envelope Output", "Activity Gate", "End Of Attack Trigger", "End Of Release Trigger"});
    const std::vector<std::string> curves = {"Linear", "Logarithmic", "Exponential"};
    param(AttackCurve, "Attack Curve Type").choices(curves);
    param(ReleaseCurve, "Release Curve Type").choices(curves);
    boolParam(CycleMode, "Cycle Mode");
}

// A refresh sets the three settings at once (setAll), not one by one.
void NodletAR::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    switch (id) {
    case AttackCurve: changed_.mark(AttackChanged); break;
    case ReleaseCurve: changed_.mark(ReleaseChanged); break;
    case CycleMode: changed_.mark(CycleChanged); break;
    case AllParameters: changed_.mark(AllChanged); break;
    default: break;
    }
}

void NodletAR::takeChanges()
{
    const uint32_t changes = changed_.take();
    if (!changes)
        return;
    // A whole new set (a preset, a load) leaves the running state alone; a
    // single change restarts what it affects, as the setters say.
    if (changes & AllChanged)
        envelope_.setAll(param(AttackCurve).choice(), param(ReleaseCurve).choice(), param(CycleMode).flag());
    if (changes & AttackChanged)
        envelope_.setAttackCurve(param(AttackCurve).choice());
    if (changes & ReleaseChanged)
        envelope_.setReleaseCurve(param(ReleaseCurve).choice());
    if (changes & CycleChanged)
        envelope_.setCycleMode(param(CycleMode).flag());
}

void NodletAR::process()
{
    takeChanges();
    envelope_.run(in(AttackTime), in(ReleaseTime), in(GateIn), in(Trigger), out(Level), out(Active),
                  out(EndOfAttack), out(EndOfRelease), blockSize(), dsp().useAVX2Forms);
}

void NodletAR::processSample()
{
    takeChanges();
    const auto o = envelope_.step(stepIn(AttackTime), stepIn(ReleaseTime), stepIn(GateIn), stepIn(Trigger));
    stepOut(Level) = o.level;
    stepOut(Active) = o.active;
    stepOut(EndOfAttack) = o.endOfAttack;
    stepOut(EndOfRelease) = o.endOfRelease;
}

} // namespace tarvik
