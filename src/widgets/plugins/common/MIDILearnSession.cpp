/*
 * Pairs a touched parameter with the controller a MIDI source learns next. begin registers the
 * listener with the source, touch sets the target, and poll, called repeatedly, makes the link
 * once both sides are known. While source_ is set the listener is registered on it, so end and the
 * destructor take it off again.
 */
#include "widgets/plugins/common/MIDILearnSession.h"

#include "model/midi/MIDICCSource.h"
#include "model/midi/MIDIParamsSource.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterPool.h"

#include <utility>

namespace tarvik {

MIDILearnSession::MIDILearnSession(MIDIParamsSourceLifeListener* listener,
                                   std::function<void(const std::string&)> status)
    : listener_(listener), status_(std::move(status))
{
}

MIDILearnSession::~MIDILearnSession()
{
    if (source_) {
        source_->removeLifeListener(listener_);
        if (target_)
            source_->cancelLearn();
    }
}

void MIDILearnSession::begin(MIDIParamsSource* source, int ccType)
{
    // Restarting first takes the listener off the former source, which would otherwise keep it.
    if (source_)
        end();
    learning_ = source != nullptr;
    source_ = source;
    ccType_ = ccType;
    target_ = nullptr;
    if (source_)
        source_->addLifeListener(listener_);
}

void MIDILearnSession::end()
{
    learning_ = false;
    if (source_) {
        source_->removeLifeListener(listener_);
        if (target_)
            source_->cancelLearn();
    }
    target_ = nullptr;
    source_ = nullptr;
}

void MIDILearnSession::touch(Parameter* parameter)
{
    if (parameter == target_)
        return;
    target_ = parameter;
    if (!parameter) {
        if (source_)
            source_->cancelLearn();
        return;
    }
    status_(parameter->getName());
    if (!source_)
        return;
    // The CC type has to be set before the poll below, which may already link.
    if (auto* cc = dynamic_cast<MIDICCSource*>(source_))
        cc->setLearnCCType(ccType_);
    poll();
}

void MIDILearnSession::poll()
{
    if (!learning_ || !target_ || !source_)
        return;
    Parameter* learned = nullptr;
    if (!source_->pollLearnedParameter(learned) || !learned)
        return;
    if (!ParameterPool::instance()->link(learned, target_, nullptr, false))
        return;
    source_->cancelLearn();
    // The text is built before touch(nullptr), which clears target_.
    const std::string text = target_->getName() + ": " + learned->getName();
    touch(nullptr);
    status_(text);
}

void MIDILearnSession::sourceDestroyed()
{
    if (!learning_)
        return;
    // No removeLifeListener or cancelLearn here, unlike in end: the source is already going.
    source_ = nullptr;
    target_ = nullptr;
    learning_ = false;
    status_(std::string());
}

} // namespace tarvik
